#pragma once
// The centroid of a region, in voxels and calibrated; no z values on a
// one-plane dataset.
#include "XMeasurementStrategy.h"

class XCentroidMemntStgy : public XMeasurementStrategy {
public:
    static constexpr UInt32 kID = 6;

    XCentroidMemntStgy() : XMeasurementStrategy(kSourceData2D | kSourceData3D | kSourceDataVolume) {}

    XString GetName() const override { return "Centroid"; }
    UInt32 GetID() const override { return kID; }
    // The object must be a region object (std::bad_cast otherwise).
    void Measure(XMeasurementObject& object, const XMeasurementContext& context) override;
};
