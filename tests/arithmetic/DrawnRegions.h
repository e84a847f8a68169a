#pragma once
// Regions drawn by hand: planes of rows, '#' a voxel of the region, any other
// character an empty place; the first character of the first row of the first
// plane sits at `origin`.
#include <string>
#include <vector>

#include "X3DRegion.h"

using XDrawnPlanes = std::vector<std::vector<std::string>>;

inline X3DRegion DrawnPlanes(const XDrawnPlanes& planes, X3DPoint origin = {0, 0, 0}) {
    SInt32 depth = SInt32(planes.size()), height = 0, width = 0;
    for (const auto& plane : planes) {
        height = std::max(height, SInt32(plane.size()));
        for (const auto& row : plane) width = std::max(width, SInt32(row.size()));
    }
    X3DRect box(origin.x, origin.y, origin.z, origin.x + width, origin.y + height, origin.z + depth);
    std::vector<UInt8> mask(size_t(width) * height * depth, 0);
    for (SInt32 z = 0; z < depth; ++z)
        for (SInt32 y = 0; y < SInt32(planes[z].size()); ++y)
            for (SInt32 x = 0; x < SInt32(planes[z][y].size()); ++x)
                if (planes[z][y][x] == '#') mask[(size_t(z) * height + y) * width + x] = 255;
    return X3DRegion(box, mask.data());
}

// One plane.
inline X3DRegion Drawn(const std::vector<std::string>& rows, X3DPoint origin = {0, 0, 0}) {
    return DrawnPlanes(XDrawnPlanes{rows}, origin);
}

// A plain box region (no mask).
inline X3DRegion Box(SInt32 left, SInt32 top, SInt32 front, SInt32 right, SInt32 bottom, SInt32 back) {
    return X3DRegion(X3DRect(left, top, front, right, bottom, back));
}

// The voxels of a region as drawn rows of one plane z over columns [x0, x1) and rows [y0, y1).
inline std::vector<std::string> Picture(const X3DRegion& region, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1,
                                        SInt32 z = 0) {
    std::vector<std::string> rows;
    for (SInt32 y = y0; y < y1; ++y) {
        std::string row;
        for (SInt32 x = x0; x < x1; ++x) row += region.Contains(x, y, z) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}
