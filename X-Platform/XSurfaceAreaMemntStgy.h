#pragma once
// Surface area of a region by a corner-vertex marching-cubes triangulation of
// its voxel mask, and the strategy that stores it.
#include <utility>

#include "X3DRegion.h"
#include "XMeasurementStrategy.h"

// Returns (area in voxel units, calibrated area in µm²) of the region with the
// calibration (X, Y, Z) in µm per voxel. A region without a mask (a plain box)
// gets the exact box surface.
std::pair<double, double> CalculateSurfaceArea(const X3DRegion& region, double X, double Y, double Z);

// Writes "Surface Area" and "Surface Area (Cal.)" of a region object.
class XSurfaceAreaMemntStgy : public XMeasurementStrategy {
public:
    static constexpr UInt32 kID = 7;

    XSurfaceAreaMemntStgy() : XMeasurementStrategy(kSourceData3D | kSourceDataVolume) {}

    XString GetName() const override { return "Surface Area"; }
    UInt32 GetID() const override { return kID; }
    // The object must be a region object (std::bad_cast otherwise).
    void Measure(XMeasurementObject& object, const XMeasurementContext& context) override;
};

// The fixed lookup tables of the triangulation, exposed so that tests can check
// them and compare the fast scan with a plain per-triangle evaluation.
namespace XSurfaceAreaTables {
// Corners of each of the 12 cube edges.
extern const UInt8 kEdgeCorners[12][2];
// Triangles of each of the 15 canonical classes as edge triples (count, then triples).
extern const UInt8 kClassTriangleCount[15];
extern const UInt8 kClassTriangles[15][4][3];
// Row r maps canonical corner i to actual corner kRotation[r][i].
extern const UInt8 kRotation[28][8];
// Class and rotation row of the cases 0 to 127; case c >= 128 uses case 255 - c.
extern const UInt8 kCaseClass[128];
extern const UInt8 kCaseRow[128];
}  // namespace XSurfaceAreaTables
