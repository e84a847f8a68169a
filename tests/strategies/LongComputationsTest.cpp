// Measurements whose cost grows fast with their input (the exhaustive longest
// path of a line with many loops, the thinning of a large region) count
// their steps on the progress and stop on Ctrl-C with kErrInterrupted,
// writing nothing into the object.
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "TestDataset.h"
#include "XException.h"
#include "XLineLengthMemntStgy.h"
#include "XPolyLineMeasurementObject.h"
#include "XProgress.h"
#include "XRegionLengthMemntStgy.h"
#include "XRegionMeasurementObject.h"

namespace {

// An n x n grid of nodes one voxel apart, each joined to its right and lower
// neighbour: its simple paths grow exponentially with n.
X3DPolyLine Grid(int n) {
    X3DPolyLine line;
    std::vector<UInt32> ids;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) ids.push_back(line.AddNode({x, y, 0}));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (x + 1 < n) line.AddLine(ids[y * n + x], ids[y * n + x + 1]);
            if (y + 1 < n) line.AddLine(ids[y * n + x], ids[(y + 1) * n + x]);
        }
    return line;
}

// Requests an interrupt (as Ctrl-C does) for its lifetime.
struct Interrupted {
    Interrupted() { XProgress::RequestInterrupt(); }
    ~Interrupted() { XProgress::ClearInterrupt(); }
};

TEST(LongComputations, LongestPathOfAGridStopsOnInterruptAndWritesNothing) {
    TestDataset dataset(X3DRect(0, 0, 0, 10, 10, 1));
    const XMeasurementContext context(&dataset, 1);
    {
        Interrupted interrupt;
        // One search from a corner of a 6 x 6 grid walks far more than the
        // steps between two looks at the interrupt.
        EXPECT_EQ(ErrorOf([] { XLineLengthMemntStgy::LongestPathFrom(Grid(6), 0, 1, 1, 1); }), kErrInterrupted);
        XPolyLineMeasurementObject object(1, "Grid", Grid(6));
        EXPECT_EQ(ErrorOf([&] { XLineLengthMemntStgy().Measure(object, context); }), kErrInterrupted);
        EXPECT_TRUE(std::isnan(object.GetValue("Longest Length")));
        EXPECT_TRUE(std::isnan(object.GetValue("Calibrated Longest Length")));
    }
    // Without the interrupt a small grid measures through: the 3 x 3 grid's
    // longest path visits all nine nodes and ends on a closing segment.
    XPolyLineMeasurementObject object(1, "Grid", Grid(3));
    XLineLengthMemntStgy().Measure(object, context);
    EXPECT_EQ(object.GetValue("Total Length"), 12.0);
    EXPECT_EQ(object.GetValue("Longest Length"), 9.0);
}

TEST(LongComputations, ThinningCountsItsStepsAndStopsOnInterrupt) {
    // A 12 x 12 x 12 cube in a clear border: several passes of twelve sub-iterations.
    const X3DRect box(0, 0, 0, 14, 14, 14);
    XMaskVolume mask(box, 0);
    for (SInt32 z = 1; z < 13; ++z)
        for (SInt32 y = 1; y < 13; ++y)
            for (SInt32 x = 1; x < 13; ++x) mask.GetData()[mask.OffsetOf(x, y, z)] = 255;
    {
        XMaskVolume thinned = mask;
        XProgress progress(1, 3, 2000, false);
        ThinToSkeleton(thinned, &progress);
        EXPECT_GE(progress.GetDone(), 24u);
        EXPECT_EQ(progress.GetDone() % 12, 0u);
        XMaskVolume plain = mask;
        ThinToSkeleton(plain);
        EXPECT_EQ(std::memcmp(plain.GetData(), thinned.GetData(), plain.GetSize()), 0);
    }
    Interrupted interrupt;
    XMaskVolume thinned = mask;
    EXPECT_EQ(ErrorOf([&] { ThinToSkeleton(thinned); }), kErrInterrupted);
    TestDataset dataset(X3DRect(-5, -5, -5, 20, 20, 20));
    XRegionMeasurementObject object(1, "Cube", X3DRegion(X3DRect(1, 1, 1, 13, 13, 13)));
    EXPECT_EQ(ErrorOf([&] { XRegionLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1)); }),
              kErrInterrupted);
    EXPECT_TRUE(std::isnan(object.GetValue("Skeletal Length")));
}

}  // namespace
