// The path search's start voxel against a test of every voxel in scan order:
// the first set voxel with the smallest x + y + z, on masks of any size,
// density and set-byte value.
#include <gtest/gtest.h>
#include <random>

#include "XPathFinder.h"

namespace {
X3DPoint EveryVoxelStart(const XMaskVolume& mask) {
    const X3DRect& b = mask.GetBounds();
    const SInt32 w = b.GetWidth(), h = b.GetHeight(), d = b.GetDepth();
    SInt64 best = SInt64(w) * h * d;
    X3DPoint start(0, 0, 0);
    const UInt8* p = mask.GetData();
    for (SInt32 z = 0; z < d; ++z)
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x, ++p)
                if (*p && x + y + z < best) best = x + y + z, start = X3DPoint(x, y, z);
    return start;
}

TEST(PathFinderStart, FirstVoxelOfTheSmallestSumOnRandomMasks) {
    std::mt19937 random(77);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const SInt32 w = 3 + SInt32(random() % 40), h = 3 + SInt32(random() % 12), d = 3 + SInt32(random() % 9);
        XMaskVolume mask(X3DRect(-4, 7, 2, -4 + w, 7 + h, 2 + d), 0);
        const double density = (random() % 100) / 1000.0;  // sparse: the start lies deep inside now and then
        for (SInt32 z = 1; z < d - 1; ++z)
            for (SInt32 y = 1; y < h - 1; ++y)
                for (SInt32 x = 1; x < w - 1; ++x)
                    if ((random() % 1000) / 1000.0 < density)
                        mask.GetData()[(size_t(z) * h + y) * w + x] = UInt8(1 + random() % 255);
        if (mask.CountSet() == 0) continue;
        EXPECT_EQ(XPathFinder().FindStartVoxel(mask), EveryVoxelStart(mask));
    }
}
}  // namespace
