/*
 * Measures a region object's perimeter with the region perimeter tool, passing only the x and y
 * calibration, and stores the voxel and calibrated results on the object under two value names.
 */
#include "XPerimeterMemntStrategy.h"

#include "XRegionMeasurementObject.h"
#include "XRegionPerimeterMemntTool.h"

void XPerimeterMemntStrategy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    XRegionMeasurementObject& region = dynamic_cast<XRegionMeasurementObject&>(object);
    double X, Y, Z;
    context.GetCalibration(X, Y, Z);
    double perimeter = 0, calibrated = 0;
    XRegionPerimeterMemntTool::ApplyTool(region.GetRegion(), X, Y, perimeter, calibrated);
    region.SetValue(perimeter, "Perimeter");
    region.SetValue(calibrated, "Perimeter (Cal.)");
}
