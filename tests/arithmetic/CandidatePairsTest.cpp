// The operations find their pairs through a box index; over crowded random
// scenes their outputs must equal those of plain nested loops over every
// pair of every timepoint.
#include <random>

#include "ArithmeticFixture.h"
#include "TestRegions.h"
#include "X3DObjectFinder.h"
#include "XLayoutForVolumeTool.h"
#include "XMemoryStream.h"
#include "XParallel.h"
#include "XRegionVoxelTests.h"

using namespace arithmetic_test;

namespace {
using XRegions = std::vector<X3DRegion>;

// Blobs of random size and shape, crowded so that many touch, at timepoints 1 and 2.
std::vector<XPlannedObject> RandomScene(std::mt19937& random, size_t count) {
    // Centres from 3 to 30 keep the blobs inside the fixture's 40 by 40 by 8 dataset. A range this
    // narrow makes many of them touch.
    std::uniform_int_distribution<SInt32> xy(3, 30), z(1, 5), radius(1, 4), timepoint(1, 2);
    std::vector<XPlannedObject> objects;
    for (size_t i = 0; i < count; ++i) {
        const SInt32 r = radius(random);
        // With r = 4, the last three arguments are 4.5, 3.7 and 1.5, so blobs are wider in x than
        // in y and thin in z.
        X3DRegion blob = MakeEllipsoid(xy(random), xy(random), z(random), r + 0.5, r * 0.8 + 0.5, 1.5);
        // IDs run from 1 in scene order, so AddSession names them "Object 1", "Object 2" and so
        // on.
        objects.push_back({SInt32(i + 1), blob, double(timepoint(random))});
    }
    return objects;
}

// Exact comparison works because every timepoint is set from the integer 1 or 2.
XRegions At(const std::vector<XPlannedObject>& objects, double t) {
    XRegions regions;
    for (const XPlannedObject& plan : objects)
        if (plan.itsTimepoint == t) regions.push_back(plan.itsRegion);
    return regions;
}

XRegions RegionsOf(const XOutputSession& session) {
    XRegions regions;
    for (const XOutputObject& object : session.itsObjects) regions.push_back(object.itsRegion);
    return regions;
}

// Colocalise by nested loops: the regions of its four outputs.
std::vector<XRegions> NestedColocalise(const std::vector<XPlannedObject>& one, const std::vector<XPlannedObject>& two) {
    // Output 0 holds objects that touch the other session: session one's first, then session
    // two's, for timepoint 1 before timepoint 2. Outputs 1 and 2 hold the objects of session one
    // and of session two that touch nothing. Output 3 holds the pieces of the overlaps.
    std::vector<XRegions> outputs(4);
    for (double t : {1.0, 2.0}) {
        const XRegions a = At(one, t), b = At(two, t);
        XRegionBufferList overlaps;
        for (const X3DRegion& r1 : a) {
            bool touches = false;
            // There is no break here, so every overlap of r1 is collected. The loop below needs
            // only a yes or no and stops at the first touch.
            for (const X3DRegion& r2 : b) touches |= XRegionVoxelTests::RegionsTouchCollectingOverlap(r1, r2, overlaps);
            outputs[touches ? 0 : 1].push_back(r1);
        }
        for (const X3DRegion& r2 : b) {
            bool touches = false;
            for (const X3DRegion& r1 : a)
                if ((touches = XRegionVoxelTests::RegionsTouch(r1, r2))) break;
            outputs[touches ? 0 : 2].push_back(r2);
        }
        // Each collected overlap buffer becomes a region, and each separate region X3DObjectFinder
        // returns for it is one output object.
        for (const auto& buffer : overlaps)
            for (const X3DRegion& piece : X3DObjectFinder().ApplyTool(XRegionVoxelTests::MakeRegion(*buffer)))
                outputs[3].push_back(piece);
    }
    return outputs;
}

// Subtract by nested loops: the regions of outputs 1 and 4.
std::vector<XRegions> NestedSubtract(const std::vector<XPlannedObject>& one, const std::vector<XPlannedObject>& two) {
    // Only two outputs are built: session one's remainders, compared with operation output 0, and
    // session-two objects touching nothing, compared with output 3.
    std::vector<XRegions> outputs(2);
    for (double t : {1.0, 2.0}) {
        const XRegions a = At(one, t), b = At(two, t);
        for (const X3DRegion& r1 : a) {
            // A mask of r1 has each session-two region cleared from it. The flags the calls return
            // are ORed into cleared.
            XMaskVolume working = r1.MakeMask();
            bool cleared = false;
            for (const X3DRegion& r2 : b)
                cleared |= XRegionVoxelTests::SubtractRegionFromMask(r2, XLayoutForVolumeTool::GetLayoutForVolume(working));
            // An untouched object is kept whole. A touched one is kept as its remainder only if
            // voxels are left, so a fully covered object gives nothing.
            if (!cleared) outputs[0].push_back(r1);
            else if (X3DRegion remainder(working); !remainder.IsEmpty()) outputs[0].push_back(remainder);
        }
        for (const X3DRegion& r2 : b) {
            bool touches = false;
            for (const X3DRegion& r1 : a)
                if ((touches = XRegionVoxelTests::RegionsTouch(r1, r2))) break;
            if (!touches) outputs[1].push_back(r2);
        }
    }
    return outputs;
}
}  // namespace

TEST_F(ArithmeticTest, IndexedPairsGiveTheOutputsOfNestedLoops) {
    std::mt19937 random(1234);
    // The three scenes come from one generator and each adds two new sessions. Earlier outputs
    // stay in the library but are not compared again.
    for (int scene = 0; scene < 3; ++scene) {
        const std::vector<XPlannedObject> one = RandomScene(random, 60), two = RandomScene(random, 90);
        const UInt32 first = AddSession("One", one), second = AddSession("Two", two);

        const std::vector<XOutputSession> colocalised = DescribeAll(Run(1, first, second));
        const std::vector<XRegions> expected = NestedColocalise(one, two);
        ASSERT_EQ(colocalised.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(RegionsOf(colocalised[i]), expected[i]) << scene << " output " << i;
        // This guards the comparison itself: a scene with few overlaps would let the indexed path
        // go almost untested.
        EXPECT_GT(expected[3].size(), 10u) << "the scene should be crowded";

        const std::vector<XOutputSession> subtracted = DescribeAll(Run(3, first, second));
        const std::vector<XRegions> expectedSubtract = NestedSubtract(one, two);
        // Subtract stores four sessions. Only the first and the fourth have nested-loop
        // counterparts here.
        ASSERT_EQ(subtracted.size(), 4u);
        EXPECT_EQ(RegionsOf(subtracted[0]), expectedSubtract[0]) << scene;
        EXPECT_EQ(RegionsOf(subtracted[3]), expectedSubtract[1]) << scene;
    }
}

namespace {
// The stored forms of sessions, as the library holds them.
std::vector<std::vector<UInt8>> StoredForms(const std::vector<UInt32>& ids) {
    std::vector<std::vector<UInt8>> forms;
    for (UInt32 id : ids) {
        XMemoryStream out;
        // The serialised bytes capture object order, IDs, regions and values at once, so equal
        // forms mean equal sessions.
        XDBGetSample<XDataMeasurementSession>(id)->WriteStream2(out, 0);
        forms.push_back(out.TakeBuffer());
    }
    return forms;
}

// Restores the default thread count when it goes.
struct ThreadCount {
    explicit ThreadCount(UInt32 count) { XParallel::SetThreadCount(count); }
    ~ThreadCount() { XParallel::SetThreadCount(0); }
};
}  // namespace

// The pair tests run on several threads; the sessions stored are byte for byte
// those of one thread, objects in the same order with the same IDs.
TEST_F(ArithmeticTest, PairTestsOnSeveralThreadsStoreTheSessionsOfOneThread) {
    // Session one's size varies with the seed, from 57 to 60 objects.
    for (unsigned seed : {7u, 8u, 9u, 10u}) {
        std::mt19937 random(seed);
        const std::vector<XPlannedObject> one = RandomScene(random, 50 + seed), two = RandomScene(random, 80);
        const UInt32 first = AddSession("One", one), second = AddSession("Two", two);
        for (UInt32 operation : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " operation " << operation);
            std::vector<std::vector<UInt8>> single;
            {
                // The single-thread run has its own block, so this ThreadCount's destructor resets
                // the count before the multi-thread runs set theirs.
                ThreadCount threads(1);
                single = StoredForms(Run(operation, first, second));
            }
            for (UInt32 count : {2u, 4u}) {
                ThreadCount threads(count);
                // Each run stores new output sessions. These are compared with the single-thread
                // ones by content, not by sample ID.
                EXPECT_EQ(StoredForms(Run(operation, first, second)), single) << count << " threads";
            }
            // This check runs after the comparisons. An empty single would already have made them
            // fail unless the other runs also stored nothing.
            ASSERT_EQ(single.size(), 4u);
        }
    }
}
