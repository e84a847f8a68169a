/*
 * Measures a region's centroid: the context's calibration goes to the region's centroid
 * calculation, which yields a voxel point and a calibrated point, and both z values are left out
 * when the context is a single plane.
 */
#include "XCentroidMemntStgy.h"

#include "XRegionMeasurementObject.h"

void XCentroidMemntStgy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    XRegionMeasurementObject& region = dynamic_cast<XRegionMeasurementObject&>(object);
    double X, Y, Z;
    context.GetCalibration(X, Y, Z);
    const X3DPointF calibration{float(X), float(Y), float(Z)};
    X3DPointF centroid, calibrated;
    region.GetRegion().CalculateCentroid(calibration, centroid, calibrated);
    const bool flat = context.IsSinglePlane();

    region.SetValue(centroid.x, "Centroid X");
    region.SetValue(centroid.y, "Centroid Y");
    if (!flat) region.SetValue(centroid.z, "Centroid Z");
    region.SetValue(calibrated.x, "Centroid X (Cal.)");
    region.SetValue(calibrated.y, "Centroid Y (Cal.)");
    if (!flat) region.SetValue(calibrated.z, "Centroid Z (Cal.)");
}
