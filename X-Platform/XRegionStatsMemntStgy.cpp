/*
 * Fills in a region object's size and per-channel intensity values. Measure turns the voxel count
 * into a calibrated area or volume. MeasureChannel runs a statistics tool over the region inside
 * one channel's volume and writes one value set per component.
 */
#include "XRegionStatsMemntStgy.h"

#include "XRegionMeasurementObject.h"
#include "XVolume.h"
#include "XVolumeStatsTool.h"

void XRegionStatsMemntStgy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    XMeasurementStrategy::Measure(object, context);
    XRegionMeasurementObject& region = dynamic_cast<XRegionMeasurementObject&>(object);
    double X, Y, Z;
    context.GetCalibration(X, Y, Z);
    const double voxels = double(region.GetRegion().GetVolume());
    // Calibration scales each voxel: 100 voxels with factors 0.5, 0.5 and 2 give an area of 100 ×
    // 0.5 × 0.5 = 25 and a volume of 25 × 2 = 50.
    const double area = voxels * X * Y;
    const double volume = area * Z;
    if (context.IsSinglePlane()) {
        region.SetValue(voxels, "Pixel Count");
        region.SetValue(area, "Area (Cal.)");
    } else {
        region.SetValue(voxels, "Voxel Count");
        region.SetValue(volume, "Volume (Cal.)");
    }
}

void XRegionStatsMemntStgy::MeasureChannel(XMeasurementObject& object, const XMeasurementContext& context,
                                           const XVolume* volume, const XString& channelName) {
    if (!volume) return;
    XRegionMeasurementObject& regionObject = dynamic_cast<XRegionMeasurementObject&>(object);
    const X3DRegion& region = regionObject.GetRegion();
    // A region that reaches past the volume's bounds gets no values for this channel.
    if (!volume->GetBounds().Contains(region.GetBounds())) return;

    XVolumeStatsTool stats(0);
    stats.ApplyTool(*volume, region);
    const UInt32 components = stats.GetComponentCount();
    for (UInt32 c = 1; c <= components; ++c) {
        // With one component the name is the bare channel. Otherwise channel Red with component G
        // gives "Red (G)", and an empty component name falls back to the channel.
        const XString componentName = components == 1 ? XString() : volume->GetComponentName(c);
        const XString name =
            componentName.empty() ? channelName : XString(channelName + " (" + componentName + ")");
        regionObject.SetValue(stats.GetMin(c), "Min", name);
        regionObject.SetValue(stats.GetMax(c), "Max", name);
        regionObject.SetValue(stats.GetMean(c), "Mean", name);
        regionObject.SetValue(stats.GetMean(c) * double(stats.GetPixCount(1)), "Sum", name);
    }
}
