#pragma once
// The perimeter of a region object on two-dimensional data.
#include "XMeasurementStrategy.h"

class XPerimeterMemntStrategy : public XMeasurementStrategy {
public:
    static constexpr UInt32 kID = 8;

    XPerimeterMemntStrategy() : XMeasurementStrategy(kSourceData2D | kSourceDataVolume) {}

    XString GetName() const override { return "Perimeter"; }
    UInt32 GetID() const override { return kID; }
    // Writes "Perimeter" and "Perimeter (Cal.)" (x and y calibration only).
    // The object must be a region object (std::bad_cast otherwise).
    void Measure(XMeasurementObject& object, const XMeasurementContext& context) override;
};
