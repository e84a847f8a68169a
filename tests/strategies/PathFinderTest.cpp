// Thinning to a skeleton, end-point extension and the skeleton walk.
#include <cmath>
#include <queue>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneInternalError.h"
#include "TestRegions.h"
#include "XPathFinder.h"
#include "XRegionLengthMemntStgy.h"

namespace {
// Length of one step to an edge-sharing and to a corner-sharing neighbour, in voxel units; a face
// step counts 1.
const double kRoot2 = std::sqrt(2.0), kRoot3 = std::sqrt(3.0);

// The region's mask over its box grown by one voxel on every side.
XMaskVolume GrownMask(const X3DRegion& region) {
    X3DRect bounds = region.GetBounds();
    // The one-voxel margin keeps every region voxel off the mask's faces; FindLength gives zero
    // and a report when its walk meets a face, as the border test below shows.
    bounds.Grow(1, 1, 1);
    XMaskVolume grown(bounds, 0);
    grown.CopyIn(region.MakeMask());
    return grown;
}

// A region of the listed voxels.
X3DRegion VoxelRegion(std::vector<X3DPoint> voxels) {
    X3DRect box;
    for (const X3DPoint& p : voxels) box = box.Union(X3DRect(p.x, p.y, p.z, p.x + 1, p.y + 1, p.z + 1));
    // The predicate searches the whole list for each voxel of the box, so cost grows with box
    // volume times list length; the tests list at most seven voxels.
    return MakeRegion(box, [&](SInt32 x, SInt32 y, SInt32 z) {
        for (const X3DPoint& p : voxels)
            if (p == X3DPoint(x, y, z)) return true;
        return false;
    });
}

// The set voxels of a mask in its own coordinates.
std::vector<X3DPoint> SetVoxels(const XMaskVolume& mask) {
    std::vector<X3DPoint> voxels;
    const X3DRect& b = mask.GetBounds();
    // Coordinates are made relative to the mask's left, top and front, and voxels come in z, then
    // y, then x order, so two results are equal only when the same local voxels are set.
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
            for (SInt32 x = b.itsLeft; x < b.itsRight; ++x)
                if (mask.IsSet(x, y, z)) voxels.push_back({x - b.itsLeft, y - b.itsTop, z - b.itsFront});
    return voxels;
}

// The number of 26-connected components of the set voxels.
int CountComponents(const XMaskVolume& mask) {
    const X3DRect& b = mask.GetBounds();
    // One flag per voxel, indexed like the mask's data through OffsetOf.
    std::vector<bool> seen(mask.GetSize());
    int components = 0;
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
            for (SInt32 x = b.itsLeft; x < b.itsRight; ++x) {
                if (!mask.IsSet(x, y, z) || seen[mask.OffsetOf(x, y, z)]) continue;
                // Every set voxel not reached by an earlier flood starts a new component.
                ++components;
                std::queue<X3DPoint> todo;
                todo.push({x, y, z});
                // Marking a voxel when it is queued, not when it is popped, keeps each voxel in
                // the queue at most once.
                seen[mask.OffsetOf(x, y, z)] = true;
                while (!todo.empty()) {
                    const X3DPoint p = todo.front();
                    todo.pop();
                    // All 26 neighbours are tried; the zero offset is the voxel itself, already
                    // marked, so the seen test skips it.
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const X3DPoint q(p.x + dx, p.y + dy, p.z + dz);
                                if (mask.IsSet(q.x, q.y, q.z) && !seen[mask.OffsetOf(q.x, q.y, q.z)]) {
                                    seen[mask.OffsetOf(q.x, q.y, q.z)] = true;
                                    todo.push(q);
                                }
                            }
                }
            }
    return components;
}

// The skeleton as the region-length measurement makes it: thinned, then extended.
XMaskVolume Skeleton(const X3DRegion& region) {
    XMaskVolume grown = GrownMask(region);
    // ThinToSkeleton works in place on the copy; grown keeps the full shape, which ExtendEndPoints
    // receives alongside the thinned mask.
    XMaskVolume skeleton = grown;
    ThinToSkeleton(skeleton);
    ExtendEndPoints(skeleton, grown);
    return skeleton;
}

// One case: the region, the voxel sizes X, Y and Z, and the expected uncalibrated and calibrated
// lengths.
struct LengthCase {
    const char* name;
    X3DRegion region;
    double X, Y, Z;
    double length, calibrated;
};

TEST(PathFinder, LengthsOfSkeletons) {
    // Uncalibrated lengths count 1, √2 or √3 per step plus 1 for the end voxel; calibrated ones
    // size each step by the voxel sizes of the axes it moves along. For the diagonal, with X = 1,
    // Y = 2 and Z = 3, that is three steps of √14 plus the end voxel's X of 1.
    const LengthCase cases[] = {
        {"single voxel", VoxelRegion({{4, 4, 4}}), 0.2, 0.3, 0.5, 1.0, 0.2},
        {"5 voxels along x", X3DRegion(X3DRect(0, 0, 0, 5, 1, 1)), 0.2, 0.3, 0.5, 5.0, 1.0},
        // Steps along y count Y; the end voxel counts one voxel along x.
        {"4 voxels along y", X3DRegion(X3DRect(0, 0, 0, 1, 4, 1)), 0.2, 0.3, 0.5, 4.0, 3 * 0.3 + 0.2},
        {"diagonal", VoxelRegion({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), 1, 2, 3, 1 + 3 * kRoot3,
         3 * std::sqrt(9.0 + 1.0 + 4.0) + 1},
        // The start (the apex) lies between two branches: both are joined.
        {"V from its apex", VoxelRegion({{2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {3, 1, 0}, {4, 2, 0}}), 1, 1, 1,
         2 * (2 * kRoot2 + 1), 2 * (2 * kRoot2 + 1)},
        // Three diagonal arms of 1, 2 and 3 voxels from the start: the two longest are joined.
        {"three arms",
         VoxelRegion({{3, 3, 0}, {2, 4, 0}, {4, 4, 0}, {5, 5, 0}, {3, 2, 1}, {3, 1, 2}, {3, 0, 3}}), 1, 1, 1,
         (3 * kRoot2 + 1) + (2 * kRoot2 + 1), (3 * kRoot2 + 1) + (2 * kRoot2 + 1)},
    };
    // In the V the start (2, 0, 0) ties on sum 2 but comes first in scan order, and each branch
    // adds two √2 steps and 1. In the three-arm case (3, 3, 0) ties on sum 6 with five others but
    // comes first at z = 0, y = 3; the one-voxel arm toward (2, 4, 0) adds nothing.
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        XMaskVolume mask = GrownMask(c.region);
        XPathFinder finder;
        // FindLength changes the mask it walks, so each case builds its own.
        auto [length, calibrated] = finder.FindLength(mask, c.X, c.Y, c.Z);
        EXPECT_NEAR(length, c.length, 1e-12);
        EXPECT_NEAR(calibrated, c.calibrated, 1e-12);
        // The clearing check is made only for regions of more than one voxel.
        if (c.region.GetVolume() > 1) {
            EXPECT_EQ(mask.CountSet(), 0u) << "every visited voxel is cleared";
        }
    }
}

TEST(PathFinder, StartVoxelIsTheFirstWithTheSmallestCoordinateSum) {
    XMaskVolume mask(X3DRect(10, 10, 10, 16, 16, 16), 0);
    mask.GetData()[mask.OffsetOf(13, 12, 11)] = 1;  // sum 6 (local 3 + 2 + 1)
    mask.GetData()[mask.OffsetOf(11, 13, 12)] = 1;  // sum 6, later in z order
    mask.GetData()[mask.OffsetOf(14, 14, 14)] = 1;
    XPathFinder finder;
    // The start comes back in the mask's local coordinates: (13, 12, 11) minus the origin (10, 10,
    // 10). Of the two voxels with sum 6 the earlier one in z order wins.
    EXPECT_EQ(finder.FindStartVoxel(mask), X3DPoint(3, 2, 1));
    mask.GetData()[mask.OffsetOf(12, 11, 12)] = 1;  // sum 5
    // A smaller sum wins even though (12, 11, 12) comes later in scan order.
    EXPECT_EQ(finder.FindStartVoxel(mask), X3DPoint(2, 1, 2));
}

TEST(PathFinder, StartOnTheBorderIsReportedAndNothingIsRead) {
    std::vector<XInternalErrorReport> reports;
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) { reports.push_back(r); });
    XMaskVolume touching(X3DRect(0, 0, 0, 4, 4, 4), 0);
    // (0, 2, 2) lies on the mask's left face and, with sum 4 against 5, is the start voxel.
    touching.GetData()[touching.OffsetOf(0, 2, 2)] = 1;
    touching.GetData()[touching.OffsetOf(1, 2, 2)] = 1;
    XPathFinder finder;
    // The border check fails once, and both lengths are zero rather than a partial walk.
    EXPECT_EQ(finder.FindLength(touching, 1, 1, 1), std::make_pair(0.0, 0.0));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_STREQ(reports[0].expression, "( xPos > 0 ) && ( yPos > 0 ) && ( zPos > 0 )");
    EXPECT_STREQ(reports[0].file, "XPathFinder");
    EXPECT_EQ(reports[0].line, 115);

    reports.clear();
    XMaskVolume empty(X3DRect(0, 0, 0, 3, 3, 3), 0);
    // A mask with no set voxel also gives zeros and exactly one report.
    EXPECT_EQ(finder.FindLength(empty, 1, 1, 1), std::make_pair(0.0, 0.0));
    EXPECT_EQ(reports.size(), 1u);

    reports.clear();
    XMaskVolume farSide(X3DRect(0, 0, 0, 4, 4, 4), 0);  // start is fine, a later voxel is on the far face
    farSide.GetData()[farSide.OffsetOf(1, 1, 1)] = 1;
    farSide.GetData()[farSide.OffsetOf(2, 2, 2)] = 1;
    farSide.GetData()[farSide.OffsetOf(3, 3, 3)] = 1;
    // Here the start (1, 1, 1) is inside, but the walk reaches (3, 3, 3) on the far faces of the 0
    // to 4 box; the whole result is still zero, not the length walked so far.
    EXPECT_EQ(finder.FindLength(farSide, 1, 1, 1), std::make_pair(0.0, 0.0));
    EXPECT_EQ(reports.size(), 1u);
}

TEST(PathFinder, StepTakesTheFirstNeighbourInStepOrder) {
    struct StepCase {
        std::vector<X3DPoint> neighbours;
        X3DPoint expected;
        double length, calibrated;
    };
    const double X = 0.2, Y = 0.3, Z = 0.5;
    // In most cases the neighbour Step takes is listed second, so the choice does not follow the
    // order of setting: a face beats a corner, an edge beats a corner, and -x beats +x. Length
    // adds 1, √2 or √3 by the number of axes moved; calibrated length adds the root of the moved
    // axes' squared sizes, e.g. √(0.25 + 0.09) for a z and y step.
    const StepCase cases[] = {
        {{{1, 1, 1}, {0, 0, 1}}, {0, 0, 1}, 1, Z},
        {{{1, 0, 0}, {-1, 0, 0}}, {-1, 0, 0}, 1, X},
        {{{-1, -1, 0}, {0, -1, -1}}, {0, -1, -1}, kRoot2, std::sqrt(Z * Z + Y * Y)},
        {{{1, -1, 0}, {-1, 0, 1}}, {1, -1, 0}, kRoot2, std::sqrt(X * X + Y * Y)},
        {{{1, 0, 1}, {1, 1, -1}}, {1, 0, 1}, kRoot2, std::sqrt(Z * Z + X * X)},
        {{{1, 1, 1}, {-1, 1, 1}}, {-1, 1, 1}, kRoot3, std::sqrt(Z * Z + X * X + Y * Y)},
    };
    for (const StepCase& c : cases) {
        XMaskVolume mask(X3DRect(0, 0, 0, 5, 5, 5), 0);
        // FindLength sets the finder up; the mask it consumed is not used again.
        XMaskVolume setUp(X3DRect(0, 0, 0, 5, 5, 5), 0);
        setUp.GetData()[setUp.OffsetOf(2, 2, 2)] = 1;
        XPathFinder finder;
        // setUp has the same 5 × 5 × 5 bounds as mask, and its single centre voxel lies off every
        // face, so the set-up walk passes the border check.
        finder.FindLength(setUp, X, Y, Z);
        for (const X3DPoint& n : c.neighbours) mask.GetData()[mask.OffsetOf(2 + n.x, 2 + n.y, 2 + n.z)] = 1;
        const UInt8* centre = mask.GetData() + mask.OffsetOf(2, 2, 2);
        // Each case sets two neighbours, so 2 is expected every time.
        EXPECT_EQ(finder.CountNeighbours(centre), int(c.neighbours.size()));
        // Step gives the chosen neighbour as an offset from the centre and adds to both lengths;
        // starting them at 0 makes the added amounts directly comparable.
        ptrdiff_t offset = 0;
        double length = 0, calibrated = 0;
        ASSERT_TRUE(finder.Step(centre, offset, length, calibrated));
        EXPECT_EQ(centre + offset, mask.GetData() + mask.OffsetOf(2 + c.expected.x, 2 + c.expected.y, 2 + c.expected.z));
        // Compared exactly: one step from zero must add exactly these doubles.
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(calibrated, c.calibrated);
    }
}

TEST(Skeleton, SolidBarThinsToItsMiddleRowAndExtendsToItsEnds) {
    const X3DRegion bar(X3DRect(0, 0, 0, 9, 3, 3));
    // Growing shifts local coordinates by one: region x 0 to 8 is local 1 to 9, and its middle row
    // y = 1, z = 1 is local (2, 2).
    XMaskVolume grown = GrownMask(bar);
    XMaskVolume thinned = grown;
    ThinToSkeleton(thinned);
    std::vector<X3DPoint> middle;
    for (SInt32 x = 2; x <= 8; ++x) middle.push_back({x, 2, 2});
    // Thinning trims one voxel from each end of the middle row, leaving local x 2 to 8.
    EXPECT_EQ(SetVoxels(thinned), middle);

    ExtendEndPoints(thinned, grown);
    std::vector<X3DPoint> extended;
    for (SInt32 x = 1; x <= 9; ++x) extended.push_back({x, 2, 2});
    // Extension brings the row back to the region's full length, local x 1 to 9.
    EXPECT_EQ(SetVoxels(thinned), extended);

    XPathFinder finder;
    auto [length, calibrated] = finder.FindLength(thinned, 1, 1, 1);
    // Nine voxels: eight unit steps plus 1 for the end voxel.
    EXPECT_EQ(length, 9.0);
    EXPECT_EQ(calibrated, 9.0);
}

TEST(Skeleton, ThinShapesKeepEveryVoxel) {
    const X3DRegion shapes[] = {
        X3DRegion(X3DRect(0, 0, 0, 6, 1, 1)),
        X3DRegion(X3DRect(5, 5, 5, 6, 6, 6)),
        X3DRegion(X3DRect(0, 0, 0, 1, 1, 7)),
        VoxelRegion({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}),
    };
    for (const X3DRegion& shape : shapes) {
        const XMaskVolume grown = GrownMask(shape);
        // Skeleton starts from a copy of grown, so both lists are in the same local coordinates;
        // shapes one voxel thick lose nothing to thinning and extension.
        EXPECT_EQ(SetVoxels(Skeleton(shape)), SetVoxels(grown));
    }
}

TEST(Skeleton, ThinningKeepsSolidsConnectedInsideTheRegion) {
    // The last solid is an L of two bars three voxels thick, four planes deep.
    const X3DRegion solids[] = {
        MakeEllipsoid(0, 0, 0, 6, 4, 3),
        MakeEllipsoid(0, 0, 0, 3, 3, 3),
        MakeEllipsoid(10, -5, 3, 9, 2.5, 5),
        X3DRegion(X3DRect(0, 0, 0, 5, 5, 5)),
        X3DRegion(X3DRect(0, 0, 0, 12, 7, 2)),
        MakeRegion(X3DRect(0, 0, 0, 12, 12, 4), [](SInt32 x, SInt32 y, SInt32) { return x < 3 || y < 3; }),
    };
    for (const X3DRegion& solid : solids) {
        const XMaskVolume grown = GrownMask(solid);
        XMaskVolume thinned = grown;
        ThinToSkeleton(thinned);
        // Thinning must leave some voxels and remove some, yet stay one 26-connected piece.
        EXPECT_GT(thinned.CountSet(), 0u);
        EXPECT_LT(thinned.CountSet(), grown.CountSet());
        EXPECT_EQ(CountComponents(thinned), 1);
        // SetVoxels gives local coordinates; adding grown's left, top and front back gives the
        // coordinates IsSet takes, and thinned shares grown's bounds.
        for (const X3DPoint& p : SetVoxels(thinned))
            EXPECT_TRUE(grown.IsSet(p.x + grown.GetBounds().itsLeft, p.y + grown.GetBounds().itsTop,
                                    p.z + grown.GetBounds().itsFront));
        ExtendEndPoints(thinned, grown);
        EXPECT_EQ(CountComponents(thinned), 1);
    }
}
}  // namespace
