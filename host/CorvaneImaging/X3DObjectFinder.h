#pragma once
// Finds objects: the connected pieces of a region, or the connected sets of
// voxels of a channel volume whose intensity lies within a threshold range.
// Objects smaller than the minimum voxel count are dropped. Connectivity is
// 26 (faces, edges and corners) unless another is chosen. Objects come in
// order of their first voxel (z, then y, then x).
#include <limits>
#include <vector>

#include "X3DRegion.h"
#include "XVolume.h"

class X3DObjectFinder {
public:
    X3DObjectFinder() = default;

    // Voxels with low <= value <= high belong to objects (default: value >= 1).
    void SetThreshold(double low, double high = std::numeric_limits<double>::infinity());
    void SetMinimumVoxelCount(UInt64 count) { itsMinimumVoxels = count; }
    // 6, 18 or 26.
    void SetConnectivity(UInt32 connectivity) { itsConnectivity = connectivity; }

    // The connected pieces of a region.
    std::vector<X3DRegion> ApplyTool(const X3DRegion& region) const;
    // The objects of component `component` (from 1) of a volume, by threshold.
    std::vector<X3DRegion> ApplyTool(const XVolume& volume, UInt32 component = 1) const;

private:
    double itsLow = 1.0;
    double itsHigh = std::numeric_limits<double>::infinity();
    UInt64 itsMinimumVoxels = 1;
    UInt32 itsConnectivity = 26;
};
