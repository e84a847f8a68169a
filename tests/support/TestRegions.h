#pragma once
// Regions for tests, made from a predicate over a box.
#include <vector>

#include "X3DRegion.h"

// The voxels (x, y, z) of `box` for which inside(x, y, z) holds.
template <class Predicate>
X3DRegion MakeRegion(const X3DRect& box, Predicate inside) {
    std::vector<UInt8> mask(box.GetVolume(), 0);
    size_t i = 0;
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x, ++i)
                if (inside(x, y, z)) mask[i] = 255;
    return X3DRegion(box, mask.data());
}

// A solid ellipsoid with centre (cx, cy, cz) and semi-axes (rx, ry, rz).
inline X3DRegion MakeEllipsoid(SInt32 cx, SInt32 cy, SInt32 cz, double rx, double ry, double rz) {
    const SInt32 ex = SInt32(rx) + 1, ey = SInt32(ry) + 1, ez = SInt32(rz) + 1;
    X3DRect box(cx - ex, cy - ey, cz - ez, cx + ex + 1, cy + ey + 1, cz + ez + 1);
    return MakeRegion(box, [&](SInt32 x, SInt32 y, SInt32 z) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry, dz = (z - cz) / rz;
        return dx * dx + dy * dy + dz * dz <= 1.0;
    });
}
