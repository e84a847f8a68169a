// The box index must give exactly the boxes a full scan with the loose box
// pretest would keep, in ascending order.
#include <gtest/gtest.h>

#include <random>

#include "XBoxCandidateIndex.h"

namespace {
// Reference result for FindCandidates. It tests every box in index order with the same
// BoxesMayMeet pretest, so its list is ascending by construction.
std::vector<UInt32> ScanAll(const std::vector<X3DRect>& boxes, const X3DRect& query) {
    std::vector<UInt32> kept;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (XBoxCandidateIndex::BoxesMayMeet(query, boxes[i])) kept.push_back(UInt32(i));
    return kept;
}

X3DRect RandomBox(std::mt19937& random, SInt32 span, SInt32 maxExtent) {
    // Positions run from -span/2 to span, so some boxes lie at negative coordinates. An extent of
    // 0 gives an empty box whose right equals its left.
    std::uniform_int_distribution<SInt32> position(-span / 2, span), extent(0, maxExtent);
    // The z position is divided by 4 and the z extent by 2, which makes the boxes flat, in the way
    // a stack of few planes is.
    SInt32 x = position(random), y = position(random), z = position(random) / 4;
    return X3DRect(x, y, z, x + extent(random), y + extent(random), z + extent(random) / 2);
}
}  // namespace

TEST(BoxCandidateIndex, LoosePretestKeepsBoxesMeetingAtAFace) {
    const X3DRect a(0, 0, 0, 2, 2, 2);
    // Boxes are half-open: a ends at 2 and the other begins at 2, so they share a face. Only a gap
    // such as a start at 3 fails the pretest.
    EXPECT_TRUE(XBoxCandidateIndex::BoxesMayMeet(a, X3DRect(2, 0, 0, 3, 2, 2)));  // face
    EXPECT_TRUE(XBoxCandidateIndex::BoxesMayMeet(a, X3DRect(2, 2, 2, 3, 3, 3)));  // corner
    EXPECT_FALSE(XBoxCandidateIndex::BoxesMayMeet(a, X3DRect(3, 0, 0, 4, 2, 2)));  // one voxel apart
    // A gap of one along z alone is enough to fail the pretest: this box's back is -1 and a's
    // front is 0.
    EXPECT_FALSE(XBoxCandidateIndex::BoxesMayMeet(a, X3DRect(0, 0, -3, 2, 2, -1)));
}

TEST(BoxCandidateIndex, GivesTheSameBoxesInTheSameOrderAsAFullScan) {
    struct XMix {
        const char* name;
        size_t count;
        SInt32 span, maxExtent;
    };
    // The mixes cover sparse and crowded small boxes, huge boxes spanning the scene, empty and
    // single-voxel boxes, and an index of a single box.
    const XMix mixes[] = {
        {"small boxes, sparse", 500, 400, 6},
        {"small boxes, crowded", 800, 40, 5},
        {"mixed with huge boxes", 300, 200, 150},
        {"empty and single-voxel boxes", 300, 30, 1},
        {"one box", 1, 10, 4},
    };
    std::mt19937 random(20240611);
    for (const XMix& mix : mixes) {
        std::vector<X3DRect> boxes;
        for (size_t i = 0; i < mix.count; ++i) boxes.push_back(RandomBox(random, mix.span, mix.maxExtent));
        XBoxCandidateIndex index(boxes);
        std::vector<UInt32> found;
        for (int q = 0; q < 300; ++q) {
            // Queries inside, across and outside the boxes' extent, small and large.
            X3DRect query = RandomBox(random, mix.span * 2, q % 10 == 0 ? mix.span : mix.maxExtent + 3);
            index.FindCandidates(query, found);
            ASSERT_EQ(found, ScanAll(boxes, query)) << mix.name << " query " << q;
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Each stored box is also used as a query, the empty ones included. An empty box must
            // give exactly what the scan keeps for it.
            index.FindCandidates(boxes[i], found);
            ASSERT_EQ(found, ScanAll(boxes, boxes[i])) << mix.name << " box " << i;
        }
    }
}

TEST(BoxCandidateIndex, EmptyIndexFindsNothing) {
    XBoxCandidateIndex index({});
    // found starts non-empty, so the check proves that FindCandidates clears its output rather
    // than appending to it.
    std::vector<UInt32> found = {3};
    index.FindCandidates(X3DRect(0, 0, 0, 5, 5, 5), found);
    EXPECT_TRUE(found.empty());
}
