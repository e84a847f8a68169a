#pragma once
// Stamps every object with the timepoint it was measured in and that
// timepoint's acquisition time.
#include "XMeasurementStrategy.h"

class XTimeMeasureStrategy : public XMeasurementStrategy {
public:
    static constexpr UInt32 kID = 1;

    XTimeMeasureStrategy()
        : XMeasurementStrategy(kSourceData3D | kSourceData2D | kSourceDataExternal | kSourceDataPolyLine |
                               kSourceDataVolume) {}

    XString GetName() const override { return "Timepoint"; }
    UInt32 GetID() const override { return kID; }
    bool IsAuxiliary() const override { return true; }
    // Writes "Timepoint" and "Time" (in microsecond ticks).
    void Measure(XMeasurementObject& object, const XMeasurementContext& context) override;
};
