#pragma once
// Size of a region object and, per image channel, the intensity minimum,
// maximum, mean and sum inside it.
#include "XMeasurementStrategy.h"

class XRegionStatsMemntStgy : public XMeasurementStrategy {
public:
    static constexpr UInt32 kID = 4;

    XRegionStatsMemntStgy() : XRegionStatsMemntStgy(kSourceData3D | kSourceDataVolume) {}

    XString GetName() const override { return "Mean, Min, Max, Voxel Count, Volume, Sum, Standard Deviation"; }
    UInt32 GetID() const override { return kID; }
    UInt32 GetRequiredSourceData() const override { return kSourceDataVolume; }
    // Measures every channel, then writes "Pixel Count" and "Area (Cal.)" on a
    // one-plane dataset, else "Voxel Count" and "Volume (Cal.)". The object
    // must be a region object (std::bad_cast otherwise).
    void Measure(XMeasurementObject& object, const XMeasurementContext& context) override;
    // Writes "Min", "Max", "Mean" and "Sum" of each component of the channel's
    // volume, when the region lies wholly inside the volume.
    void MeasureChannel(XMeasurementObject& object, const XMeasurementContext& context, const XVolume* volume,
                        const XString& channelName) override;

protected:
    explicit XRegionStatsMemntStgy(UInt32 supportedSourceData) : XMeasurementStrategy(supportedSourceData) {}
};
