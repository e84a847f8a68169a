#pragma once
// The boundary length of a region in its plane: the number of exposed pixel
// edges, that is, of the sides of region pixels whose neighbour across that
// side is outside the region (the boundaries of holes count too). Calibrated,
// a side facing left or right runs along y and counts Y micrometres; a side
// facing up or down runs along x and counts X. A region spanning several
// planes gets the sum of its planes' perimeters.
#include "X3DRegion.h"

class XRegionPerimeterMemntTool {
public:
    static void ApplyTool(const X3DRegion& region, double X, double Y, double& perimeter,
                          double& calibratedPerimeter);
};
