// Surface area by corner-vertex marching cubes.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "TestRegions.h"
#include "XException.h"
#include "XProgress.h"
#include "XSurfaceAreaMemntStgy.h"

namespace {
using namespace XSurfaceAreaTables;

// The same isolated-voxel area: ½ + ½ + ½ + √3/2.
const double kVoxelArea = 1.5 + std::sqrt(3.0) / 2;

// One isolated voxel: three cubes add a right triangle in the xz, xy and yz
// planes, the cube whose only inside corner is 7 adds the triangle (3, 5, 6).
double CalibratedVoxelArea(double X, double Y, double Z) {
    // Each axis-aligned right triangle scales by the product of its two spacings. The diagonal
    // triangle's cross product (1, 1, 1) scales per component to (YZ, XZ, XY). With X = Y = Z = 1
    // this gives 0.5·(3 + √3) = kVoxelArea.
    return 0.5 * (X * Z + X * Y + Y * Z + std::sqrt(Y * Z * Y * Z + X * Z * X * Z + X * Y * X * Y));
}

// Plain per-triangle evaluation straight from the tables, over the grown box,
// summing in the same order as the scan: the fast scan must match it bit for bit.
std::pair<double, double> ReferenceArea(const X3DRegion& region, double X, double Y, double Z) {
    X3DRect g = region.GetBounds();
    // Growing by one lets the cubes that straddle the region's border be visited. Each cube spans
    // x..x+1, so the loops stop one short of the far edge.
    g.Grow(1, 1, 1);
    double area = 0, calibrated = 0;
    for (SInt32 z = g.itsFront; z < g.itsBack - 1; ++z)
        for (SInt32 y = g.itsTop; y < g.itsBottom - 1; ++y)
            for (SInt32 x = g.itsLeft; x < g.itsRight - 1; ++x) {
                int c = 0;
                for (int j = 0; j < 8; ++j)
                    if (region.Contains(x + (j & 1), y + ((j >> 2) & 1), z + ((j >> 1) & 1))) c |= 1 << j;
                // Cubes that are wholly outside or wholly inside add no surface.
                if (c == 0 || c == 255) continue;
                // A case and its complement share one triangle set, so the tables hold only 128
                // cases; c = 254 looks up t = 1.
                const int t = c < 128 ? c : 255 - c;
                const int k = kCaseClass[t], r = kCaseRow[t];
                for (int tri = 0; tri < kClassTriangleCount[k]; ++tri) {
                    double v[3][3];
                    for (int i = 0; i < 3; ++i) {
                        // Each triangle vertex names a cube edge. Both corners of the edge are
                        // rotated by row r, and the vertex sits on the smaller rotated corner
                        // index, decoded with the same bit layout.
                        const UInt8* e = kEdgeCorners[kClassTriangles[k][tri][i]];
                        const int m = std::min(kRotation[r][e[0]], kRotation[r][e[1]]);
                        v[i][0] = x + (m & 1), v[i][1] = y + ((m >> 2) & 1), v[i][2] = z + ((m >> 1) & 1);
                    }
                    const double ux = v[1][0] - v[0][0], uy = v[1][1] - v[0][1], uz = v[1][2] - v[0][2];
                    const double wx = v[2][0] - v[0][0], wy = v[2][1] - v[0][1], wz = v[2][2] - v[0][2];
                    // Half the length of the cross product is the triangle's area. In calibrated
                    // space the normal's x component scales by Y·Z, its y component by X·Z and its
                    // z component by X·Y.
                    const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
                    area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
                    calibrated += 0.5 * std::sqrt((cx * Y * Z) * (cx * Y * Z) + (cy * X * Z) * (cy * X * Z) +
                                                  (cz * X * Y) * (cz * X * Y));
                }
            }
    return {area, calibrated};
}

struct AreaCase {
    const char* name;
    X3DRegion region;
    double X, Y, Z;
    double area, calibrated;
};

TEST(SurfaceArea, KnownShapes) {
    const X3DRegion twoVoxels =
        MakeRegion(X3DRect(0, 0, 0, 6, 6, 6), [](SInt32 x, SInt32 y, SInt32 z) { return (x == 0 && y == 0 && z == 0) || (x == 5 && y == 5 && z == 5); });
    // Full boxes take the closed formula. The 4×3×2 box at (0.5, 0.5, 2) gives 2·(12·0.25 + 8·1 +
    // 6·1) = 34, and a one-voxel box gives 6, unlike a masked isolated voxel.
    const AreaCase cases[] = {
        {"box 4x3x2", X3DRegion(X3DRect(0, 0, 0, 4, 3, 2)), 1, 1, 1, 52, 52},
        {"box 4x3x2 calibrated", X3DRegion(X3DRect(0, 0, 0, 4, 3, 2)), 0.5, 0.5, 2.0, 52, 34},
        {"box away from the origin", X3DRegion(X3DRect(-7, 3, 10, -3, 6, 12)), 0.5, 0.5, 2.0, 52, 34},
        {"single voxel (a plain box)", X3DRegion(X3DRect(2, 2, 2, 3, 3, 3)), 1, 1, 1, 6, 6},
        {"two isolated voxels", twoVoxels, 1, 1, 1, 2 * kVoxelArea, 2 * kVoxelArea},
        {"two isolated voxels calibrated", twoVoxels, 0.5, 0.5, 2, 2 * kVoxelArea,
         2 * CalibratedVoxelArea(0.5, 0.5, 2)},
        {"two isolated voxels anisotropic", twoVoxels, 0.2, 0.3, 0.7, 2 * kVoxelArea,
         2 * CalibratedVoxelArea(0.2, 0.3, 0.7)},
        {"empty region", X3DRegion(), 1, 1, 1, 0, 0},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto [area, calibrated] = CalculateSurfaceArea(c.region, c.X, c.Y, c.Z);
        EXPECT_NEAR(area, c.area, 1e-12);
        EXPECT_NEAR(calibrated, c.calibrated, 1e-12);
    }
}

TEST(SurfaceArea, WideFlatBoxDoesNotOverflow) {
    // 2·H·W = 2³² would wrap to 0 in 32-bit arithmetic.
    const X3DRegion box(X3DRect(0, 0, 0, 65536, 32768, 1));
    auto [area, calibrated] = CalculateSurfaceArea(box, 1, 1, 1);
    // With W = 65536, H = 32768 and depth 1, every product is exact in double, so exact equality
    // holds.
    EXPECT_EQ(area, 2.0 * (65536.0 + 32768.0 * 65536.0 + 32768.0));
    EXPECT_EQ(calibrated, area);
}

TEST(SurfaceArea, IsolatedVoxelCubes) {
    // One voxel touches eight cubes: four add nothing, three add ½, the one
    // whose only inside corner is 7 adds the triangle (3, 5, 6) of area √3/2.
    const X3DRegion voxel = MakeRegion(X3DRect(0, 0, 0, 3, 1, 1), [](SInt32 x, SInt32, SInt32) { return x != 1; });
    auto [area, calibrated] = CalculateSurfaceArea(voxel, 2, 3, 5);
    EXPECT_DOUBLE_EQ(area, 2 * kVoxelArea);
    EXPECT_EQ(area, ReferenceArea(voxel, 2, 3, 5).first);
    EXPECT_EQ(calibrated, ReferenceArea(voxel, 2, 3, 5).second);
}

TEST(SurfaceArea, TranslationDoesNotChangeTheArea) {
    const X3DRegion a = MakeEllipsoid(0, 0, 0, 4, 3, 2.5);
    const X3DRegion b = MakeEllipsoid(-40, 17, 1000, 4, 3, 2.5);
    // Exact equality of both values requires that neither sum depends on where the region lies.
    EXPECT_EQ(CalculateSurfaceArea(a, 0.3, 0.4, 1.1), CalculateSurfaceArea(b, 0.3, 0.4, 1.1));
}

TEST(SurfaceArea, MatchesPerTriangleEvaluationBitForBit) {
    // The fixed seed keeps the forty regions the same on every run.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> calibration(0.05, 3.0);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const SInt32 w = 1 + SInt32(random() % 9), h = 1 + SInt32(random() % 9), d = 1 + SInt32(random() % 9);
        // Each voxel is set with probability density/10, from 0.1 to 0.9, and sides run from 1 to
        // 9.
        const unsigned density = 1 + random() % 9;
        std::vector<bool> bits(size_t(w) * h * d);
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = random() % 10 < density;
        const X3DRect box(-3, 5, 2, w - 3, h + 5, d + 2);
        const X3DRegion region = MakeRegion(box, [&](SInt32 x, SInt32 y, SInt32 z) {
            return bits[(size_t(z - 2) * h + (y - 5)) * w + (x + 3)];
        });
        const double X = calibration(random), Y = calibration(random), Z = calibration(random);
        const auto fast = CalculateSurfaceArea(region, X, Y, Z);
        if (!region.HasMask()) continue;  // a full box takes the closed formula
        const auto reference = ReferenceArea(region, X, Y, Z);
        EXPECT_EQ(fast.first, reference.first);
        EXPECT_EQ(fast.second, reference.second);
    }
    const X3DRegion ball = MakeEllipsoid(3, 4, 5, 9, 7, 4.5);
    EXPECT_EQ(CalculateSurfaceArea(ball, 0.2, 0.2, 0.7), ReferenceArea(ball, 0.2, 0.2, 0.7));
}

TEST(SurfaceArea, WideRegionsOfAnySetByteMatchPerTriangleEvaluation) {
    // Rows long enough for the scan's eight-cube words, ending on every byte
    // position; mask bytes of any non-zero value count as set.
    std::mt19937 random(99);
    const UInt8 setBytes[] = {1, 0x7F, 0x80, 0xFE, 0xFF};
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        // Widths from 9 to 48 cover more than one word of eight cubes and every remainder modulo
        // 8.
        const SInt32 w = 9 + SInt32(random() % 40), h = 1 + SInt32(random() % 5), d = 1 + SInt32(random() % 4);
        const X3DRect box(5, -2, 7, 5 + w, -2 + h, 7 + d);
        std::vector<UInt8> mask(box.GetVolume());
        // About two bytes in three are set, each to one of five non-zero values.
        for (UInt8& byte : mask) byte = random() % 3 ? setBytes[random() % std::size(setBytes)] : 0;
        const X3DRegion region(box, mask.data());
        // A region that ends up without a mask would take the box path, which the reference does
        // not model.
        if (!region.HasMask()) continue;
        EXPECT_EQ(CalculateSurfaceArea(region, 0.2, 0.3, 0.9), ReferenceArea(region, 0.2, 0.3, 0.9));
    }
}

TEST(SurfaceArea, EveryCaseIsARotationOfItsClass) {
    // The corner set of each class, taken from a case that uses the identity row.
    int canonical[15] = {};
    // Counting down leaves the smallest identity-row case of each class as that class's canonical
    // set.
    for (int c = 127; c >= 0; --c)
        if (kCaseRow[c] == 0) canonical[kCaseClass[c]] = c;
    for (int c = 1; c < 128; ++c) {
        SCOPED_TRACE(c);
        const int k = kCaseClass[c], r = kCaseRow[c];
        ASSERT_LT(k, 15);
        ASSERT_LT(r, 28);
        int actual = 0;
        for (int i = 0; i < 8; ++i)
            if (canonical[k] >> i & 1) actual |= 1 << kRotation[r][i];
        EXPECT_TRUE(actual == c || actual == 255 - c) << "class " << k << " row " << r;
    }
    for (int r = 0; r < 28; ++r) {
        int seen = 0;
        for (int i = 0; i < 8; ++i) seen |= 1 << kRotation[r][i];
        EXPECT_EQ(seen, 255) << "row " << r << " is not a permutation";
    }
}

TEST(SurfaceArea, InterruptEndsTheScanWithAnException) {
    const X3DRegion ball = MakeEllipsoid(0, 0, 0, 5, 5, 5);
    // The interrupt is requested before the call, so the scan must notice it and throw rather than
    // finish.
    XProgress::RequestInterrupt();
    try {
        CalculateSurfaceArea(ball, 1, 1, 1);
        ADD_FAILURE() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrInterrupted);
    }
    // Clearing must come before the repeat call. That call then has to run to the end and match
    // the reference, which shows the interrupt left nothing behind.
    XProgress::ClearInterrupt();
    EXPECT_EQ(CalculateSurfaceArea(ball, 1, 1, 1), ReferenceArea(ball, 1, 1, 1));
}
}  // namespace
