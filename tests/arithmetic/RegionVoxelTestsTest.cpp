// The voxel tests of session arithmetic over small hand-drawn regions.
#include <gtest/gtest.h>

#include "DrawnRegions.h"
#include "XLayoutForVolumeTool.h"
#include "XRegionVoxelTests.h"

namespace {
struct XPairCase {
    const char* name;
    X3DRegion a, b;
    bool expected;
};

// The ring: a 5 x 5 square with its middle 3 x 3 left open.
X3DRegion Ring() {
    return Drawn({"#####",
                  "#...#",
                  "#...#",
                  "#...#",
                  "#####"});
}
}  // namespace

// Touching means sharing at least one set voxel, so face, edge and corner neighbours do not touch.
// Each case is checked in both argument orders and through the collecting variant, which must
// append exactly one buffer on a touch and none otherwise.
TEST(RegionVoxelTests, TouchingMeansACommonVoxel) {
    // Box bounds are half-open here, so 2..3 on each axis holds only the voxel (2, 2, 2), and a
    // neighbour such as Box(3, 2, 2, 4, 3, 3) is the voxel (3, 2, 2) beside it.
    const X3DRegion single = Box(2, 2, 2, 3, 3, 3);
    // In "masks interleaved" both regions have the same 4 x 2 bounds but alternate their set
    // voxels, so only a voxel-level test can answer false. The ring cases show a box lying wholly
    // in the hole (x and y 1..3) missing the rim, while one reaching x 3..4 hits it.
    const std::vector<XPairCase> cases = {
        {"same voxel", single, Box(2, 2, 2, 3, 3, 3), true},
        {"face neighbour in x", single, Box(3, 2, 2, 4, 3, 3), false},
        {"face neighbour in y", single, Box(2, 3, 2, 3, 4, 3), false},
        {"face neighbour in z", single, Box(2, 2, 1, 3, 3, 2), false},
        {"edge neighbour", single, Box(3, 3, 2, 4, 4, 3), false},
        {"corner neighbour", single, Box(3, 3, 3, 4, 4, 4), false},
        {"far apart", single, Box(10, 10, 10, 12, 12, 12), false},
        {"boxes overlapping, masks interleaved",
         Drawn({"#.#.",
                ".#.#"}),
         Drawn({".#.#",
                "#.#."}), false},
        {"one common voxel of two masks",
         Drawn({"##..",
                "#..."}),
         Drawn({"....",
                "#.##"}), true},
        {"face-adjacent masks across planes", DrawnPlanes(XDrawnPlanes{{"##", "##"}, {"..", ".."}}),
         DrawnPlanes(XDrawnPlanes{{"..", ".."}, {"##", "##"}}), false},
        {"plain box inside a masked region's hole", Ring(), Box(1, 1, 0, 4, 4, 1), false},
        {"plain box over a masked region's rim", Ring(), Box(3, 1, 0, 5, 4, 1), true},
        {"two plain boxes sharing a slab", Box(0, 0, 0, 4, 4, 4), Box(3, 0, 0, 6, 4, 4), true},
        {"an empty region", X3DRegion(), Box(0, 0, 0, 2, 2, 2), false},
    };
    // The cases are symmetric, so swapping a and b must never change the answer.
    for (const XPairCase& c : cases) {
        EXPECT_EQ(XRegionVoxelTests::RegionsTouch(c.a, c.b), c.expected) << c.name;
        EXPECT_EQ(XRegionVoxelTests::RegionsTouch(c.b, c.a), c.expected) << c.name << " (reversed)";
        XRegionBufferList overlaps;
        EXPECT_EQ(XRegionVoxelTests::RegionsTouchCollectingOverlap(c.a, c.b, overlaps), c.expected) << c.name;
        // A touching pair adds one buffer however many voxels it shares.
        EXPECT_EQ(overlaps.size(), c.expected ? 1u : 0u) << c.name;
    }
}

// Row 0 of a and the bottom row and side columns of b meet only at (0, 0) and (5, 0), two separate
// spots.
TEST(RegionVoxelTests, OverlapBufferHoldsExactlyTheCommonVoxelsOverTheBoxIntersection) {
    // Two bars crossing in two separate places.
    const X3DRegion a = Drawn({"######",
                               "......",
                               "......"});
    const X3DRegion b = Drawn({"#....#",
                               "#....#",
                               "######"});
    XRegionBufferList overlaps;
    // Both spots land in one buffer because the buffer covers the whole box intersection, not each
    // contact.
    ASSERT_TRUE(XRegionVoxelTests::RegionsTouchCollectingOverlap(a, b, overlaps));
    ASSERT_EQ(overlaps.size(), 1u);
    const XRegionBuffer& buffer = *overlaps[0];
    EXPECT_EQ(buffer.GetBounds(), a.GetBounds().Intersection(b.GetBounds()));
    // MakeRegion turns the buffer's bytes back into a region, so the set voxels can be counted and
    // drawn.
    const X3DRegion common = XRegionVoxelTests::MakeRegion(buffer);
    EXPECT_EQ(common.GetVolume(), 2u);
    EXPECT_EQ(Picture(common, 0, 0, 6, 1), std::vector<std::string>({"#....#"}));

    // A second touching pair appends a second buffer; a failing pair appends none.
    ASSERT_TRUE(XRegionVoxelTests::RegionsTouchCollectingOverlap(a, Box(2, 0, 0, 3, 1, 1), overlaps));
    // The voxel (2, 1) lies in a's empty second row, so this call fails and must leave the list at
    // two entries.
    EXPECT_FALSE(XRegionVoxelTests::RegionsTouchCollectingOverlap(a, Box(2, 1, 0, 3, 2, 1), overlaps));
    ASSERT_EQ(overlaps.size(), 2u);
    // The voxel (2, 0) is set in a, so the second buffer holds exactly that one voxel.
    EXPECT_EQ(XRegionVoxelTests::MakeRegion(*overlaps[1]), Box(2, 0, 0, 3, 1, 1));
}

// Common voxels are x 0 and 3 in every pair below, so the expected buffer is {v, 0, 0, v}, where v
// says whose bytes were copied.
TEST(RegionVoxelTests, OverlapBufferTakesTheBytesOfTheMaskNotWalked) {
    // Masks with distinct byte values along one row. The smaller box's mask is
    // walked and the buffer copies the other's bytes; with equal boxes, b's.
    auto row = [](std::vector<UInt8> bytes) {
        // The region spans x 0..n, one voxel high and deep, and takes its mask from the given
        // bytes, zero meaning unset.
        return X3DRegion(X3DRect(0, 0, 0, SInt32(bytes.size()), 1, 1), bytes.data());
    };
    // sevens sets x 0, 2, 3; nines sets x 0, 1, 3; longSevens adds x 4, which lies outside nines'
    // box.
    const X3DRegion sevens = row({7, 0, 7, 7}), nines = row({9, 9, 0, 9}), longSevens = row({7, 0, 7, 7, 7});
    // This guards the premise that each region carries a mask, so the byte copy is what gets
    // tested.
    ASSERT_TRUE(sevens.HasMask() && nines.HasMask() && longSevens.HasMask());
    struct XByteCase {
        const char* name;
        // The cases hold references, so the regions above must outlive the array, which they do
        // within this test.
        const X3DRegion &a, &b;
        UInt8 expected;
    };
    // In "a larger", nines is the smaller box and is walked, so longSevens' 7 is copied. In "b
    // larger" the same happens from the other side.
    const XByteCase cases[] = {
        {"equal boxes: b's bytes", sevens, nines, 9},
        {"equal boxes reversed: b's bytes", nines, sevens, 7},
        {"a larger: a's bytes", longSevens, nines, 7},
        {"b larger: b's bytes", nines, longSevens, 7},
    };
    for (const XByteCase& c : cases) {
        XRegionBufferList overlaps;
        ASSERT_TRUE(XRegionVoxelTests::RegionsTouchCollectingOverlap(c.a, c.b, overlaps)) << c.name;
        const XRegionBuffer& buffer = *overlaps[0];
        // Even with a 5-wide box, the buffer is bounded by the 4-wide intersection.
        EXPECT_EQ(buffer.GetBounds(), X3DRect(0, 0, 0, 4, 1, 1)) << c.name;
        EXPECT_EQ(std::vector<UInt8>(buffer.GetData(), buffer.GetData() + 4),
                  std::vector<UInt8>({c.expected, 0, 0, c.expected}))
            << c.name;
    }
}

// Containment needs every set voxel of b to be set in a, so bounds alone never decide it.
TEST(RegionVoxelTests, ContainmentIsDecidedByVoxels) {
    // The masked container has a hole at (2, 1). The 2 x 2 inner placed at (1, 1) covers that hole
    // and fails. The "#." / "##" inner covers (1, 1), (1, 2) and (2, 2), avoids it, and passes.
    const std::vector<XPairCase> cases = {
        {"ring does not contain what lies in its hole", Ring(), Box(2, 2, 0, 3, 3, 1), false},
        {"ring does not contain its hole entirely", Ring(), Box(1, 1, 0, 4, 4, 1), false},
        {"ring contains a piece of its rim", Ring(), Box(0, 0, 0, 5, 1, 1), true},
        {"ring contains itself", Ring(), Ring(), true},
        {"solid box contains a masked inner region", Box(0, 0, 0, 5, 5, 1),
         Drawn({".#.",
                "###",
                ".#."}, {1, 1, 0}), true},
        {"inner poking out by one voxel", Box(0, 0, 0, 5, 5, 1), Box(3, 3, 0, 6, 4, 1), false},
        {"inner poking out in z", Box(0, 0, 0, 5, 5, 2), Box(1, 1, 1, 2, 2, 3), false},
        {"container mask missing one voxel of the inner",
         Drawn({"####",
                "##.#",
                "####"}),
         Drawn({"##",
                "##"}, {1, 1, 0}), false},
        {"container mask holding every voxel of a masked inner",
         Drawn({"####",
                "##.#",
                "####"}),
         Drawn({"#.",
                "##"}, {1, 1, 0}), true},
        {"larger inner in a smaller container", Box(1, 1, 0, 2, 2, 1), Box(0, 0, 0, 3, 3, 1), false},
        {"disjoint", Box(0, 0, 0, 2, 2, 2), Box(5, 5, 5, 6, 6, 6), false},
    };
    for (const XPairCase& c : cases) {
        EXPECT_EQ(XRegionVoxelTests::RegionContains(c.a, c.b), c.expected) << c.name;
        XRegionBufferList groups;
        EXPECT_EQ(XRegionVoxelTests::RegionContainsCollecting(c.a, c.b, groups), c.expected) << c.name;
        // On success the collecting variant appends one buffer that reproduces b exactly: same
        // bounds, same voxels.
        ASSERT_EQ(groups.size(), c.expected ? 1u : 0u) << c.name;
        if (c.expected) {
            EXPECT_EQ(groups[0]->GetBounds(), c.b.GetBounds()) << c.name;
            EXPECT_EQ(XRegionVoxelTests::MakeRegion(*groups[0]), c.b) << c.name;
        }
    }
}

TEST(RegionVoxelTests, SubtractingClearsOnlyCommonVoxels) {
    struct XSubtractCase {
        const char* name;
        X3DRegion from, region;
        bool cleared;
        std::vector<std::string> remainder;  // plane 0, x 0..6, y 0..3
    };
    // The bar is row y = 1, x 0..5, of plane 0.
    const X3DRegion bar = Drawn({"......",
                                 "######",
                                 "......"});
    const std::vector<XSubtractCase> cases = {
        {"cut in two", bar, Box(2, 0, 0, 4, 3, 1), true, {"......", "##..##", "......"}},
        {"covered entirely", bar, Box(0, 0, 0, 6, 3, 1), true, {"......", "......", "......"}},
        {"face neighbour subtracts nothing", bar, Box(0, 2, 0, 6, 3, 1), false, {"......", "######", "......"}},
        {"corner neighbour subtracts nothing", bar, Box(6, 2, 0, 7, 3, 1), false, {"......", "######", "......"}},
        {"masked region trims the end", bar,
         Drawn({"....##",
                "....#.",
                "....##"}), true, {"......", "####.#", "......"}},
    };
    for (const XSubtractCase& c : cases) {
        // working is a mask copy of from; the layout views that copy, so the subtraction clears
        // voxels in working and the Picture below reads the result.
        XMaskVolume working = c.from.MakeMask();
        const auto layout = XLayoutForVolumeTool::GetLayoutForVolume(working);
        // The result tells whether any voxel was cleared. The face and corner neighbours (row y =
        // 2 and voxel (6, 2)) share none with the bar, so they clear nothing. The masked region's
        // only set voxel in row 1 is x = 4, giving "####.#".
        EXPECT_EQ(XRegionVoxelTests::SubtractRegionFromMask(c.region, layout), c.cleared) << c.name;
        EXPECT_EQ(Picture(X3DRegion(working), 0, 0, 6, 3), c.remainder) << c.name;
        // Applying it again clears nothing more.
        EXPECT_FALSE(XRegionVoxelTests::SubtractRegionFromMask(c.region, layout)) << c.name;
    }
}

// Members overlapping each other must count shared voxels once. The first member is (1,1), (2,1),
// (2,2); the second is (2,1), (2,2), (3,2); the third is (8,8,1) and (8,8,2). That gives 4 + 2 = 6
// voxels.
TEST(RegionVoxelTests, UnionOfCollectedBuffersEqualsTheRegionsUnited) {
    const X3DRegion container = Box(0, 0, 0, 10, 10, 3);
    const std::vector<X3DRegion> members = {
        Drawn({"##", ".#"}, {1, 1, 0}),
        Drawn({"#.", "##"}, {2, 1, 0}),  // overlaps the first
        DrawnPlanes(XDrawnPlanes{{"#"}, {"#"}}, {8, 8, 1}),
    };
    XRegionBufferList groups;
    // united starts as an empty region, so the first Union yields the first member itself.
    X3DRegion united;
    for (const X3DRegion& member : members) {
        // Each member lies inside the container (z 0..3 holds planes 1 and 2), so every call
        // appends one buffer.
        ASSERT_TRUE(XRegionVoxelTests::RegionContainsCollecting(container, member, groups));
        united = united.Union(member);
    }
    EXPECT_EQ(XRegionVoxelTests::MakeUnionRegion(groups), united);
    EXPECT_EQ(XRegionVoxelTests::MakeUnionRegion(groups).GetVolume(), 6u);
    // An empty buffer list gives an empty region.
    EXPECT_TRUE(XRegionVoxelTests::MakeUnionRegion({}).IsEmpty());
}
