// Line length, region length, track and time measures.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <tuple>
#include <typeinfo>

#include <gtest/gtest.h>

#include "CorvaneInternalError.h"
#include "TestDataset.h"
#include "TestRegions.h"
#include "XLineLengthMemntStgy.h"
#include "XNiceColours.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionLengthMemntStgy.h"
#include "XRegionMeasurementObject.h"
#include "XTimeMeasureStrategy.h"
#include "XTrackMeasureStrategy.h"
#include "XTrackMeasurementObject.h"

namespace {
// Marks expected values the strategy must not write; unwritten values read back as NaN.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A polyline of the given nodes and lines (pairs of node list indices).
X3DPolyLine MakePolyLine(const std::vector<X3DPoint>& nodes, const std::vector<std::pair<int, int>>& lines) {
    // Line pairs index the nodes list and are mapped to the IDs AddNode returns; each AddLine must
    // succeed.
    X3DPolyLine line;
    std::vector<UInt32> ids;
    for (const X3DPoint& p : nodes) ids.push_back(line.AddNode(p));
    for (auto [a, b] : lines) EXPECT_TRUE(line.AddLine(ids[a], ids[b]));
    return line;
}

struct LineCase {
    const char* name;
    X3DPolyLine line;
    double X, Y, Z;
    double total, calibratedTotal;
    // NaN here means both longest values are expected to be unwritten.
    double longest, calibratedLongest;  // NaN: not written
};

TEST(LineLength, TotalsAndLongestPaths) {
    const LineCase cases[] = {
        {"straight", MakePolyLine({{0, 0, 0}, {3, 4, 0}}, {{0, 1}}), 1, 1, 1, 5, 5, kNaN, kNaN},
        {"straight calibrated", MakePolyLine({{0, 0, 0}, {3, 4, 0}}, {{0, 1}}), 2, 0.5, 7, 5, std::sqrt(36.0 + 4.0),
         kNaN, kNaN},
        {"unbranched bend", MakePolyLine({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, {{0, 1}, {1, 2}}), 1, 1, 1, 17, 17, kNaN,
         kNaN},
        // Centre with arms of 1, 2 and 3: the longest path joins the 3-arm and the 2-arm.
        {"T shape", MakePolyLine({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-3, 0, 0}}, {{0, 1}, {0, 2}, {0, 3}}), 1, 1, 1, 6, 6,
         5, 5},
        {"T shape calibrated", MakePolyLine({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-3, 0, 0}}, {{0, 1}, {0, 2}, {0, 3}}),
         0.5, 2, 1, 6, 0.5 + 4 + 1.5, 5, 5.5},
        // A square loop with a tail of 2: the longest path runs the tail and the whole loop.
        {"loop with a tail",
         MakePolyLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-2, 0, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}}),
         1, 1, 1, 6, 6, 6, 6},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object and dataset for each case keep values from earlier cases out.
        XPolyLineMeasurementObject object(1, "Line", c.line);
        TestDataset dataset(X3DRect(0, 0, 0, 10, 10, 10));
        dataset.SetCalibration(c.X, c.Y, c.Z);
        // The context's second argument is the timepoint being measured (see the time measure
        // test).
        XLineLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
        EXPECT_DOUBLE_EQ(object.GetValue("Total Length"), c.total);
        EXPECT_DOUBLE_EQ(object.GetValue("Total Calibrated Length"), c.calibratedTotal);
        if (std::isnan(c.longest)) {
            EXPECT_TRUE(std::isnan(object.GetValue("Longest Length")));
            EXPECT_TRUE(std::isnan(object.GetValue("Calibrated Longest Length")));
        } else {
            EXPECT_DOUBLE_EQ(object.GetValue("Longest Length"), c.longest);
            EXPECT_DOUBLE_EQ(object.GetValue("Calibrated Longest Length"), c.calibratedLongest);
        }
    }
}

// LongestPathFrom returns the longest simple path that starts at the node of the given index. On
// the T, the centre reaches the 3-arm (3). The end of the 1-arm gives 1 + 3 = 4, and the ends of
// the 2-arm and 3-arm give 2 + 3 and 3 + 2. Doubling X makes the 3-arm 6, so 6 + 2 = 8.
TEST(LineLength, LongestPathFromEachNode) {
    const X3DPolyLine t = MakePolyLine({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-3, 0, 0}}, {{0, 1}, {0, 2}, {0, 3}});
    EXPECT_DOUBLE_EQ(XLineLengthMemntStgy::LongestPathFrom(t, 0, 1, 1, 1), 3);
    EXPECT_DOUBLE_EQ(XLineLengthMemntStgy::LongestPathFrom(t, 1, 1, 1, 1), 4);
    EXPECT_DOUBLE_EQ(XLineLengthMemntStgy::LongestPathFrom(t, 2, 1, 1, 1), 5);
    EXPECT_DOUBLE_EQ(XLineLengthMemntStgy::LongestPathFrom(t, 3, 1, 1, 1), 5);
    EXPECT_DOUBLE_EQ(XLineLengthMemntStgy::LongestPathFrom(t, 3, 2, 1, 1), 8);
}

// The longest path over every start by the exhaustive search.
double ExhaustiveLongest(const X3DPolyLine& line, double X, double Y, double Z) {
    // The maximum of LongestPathFrom over every start node is the reference value for the longest
    // path.
    double best = 0;
    for (size_t i = 0; i < line.GetNodeCount(); ++i)
        best = std::max(best, XLineLengthMemntStgy::LongestPathFrom(line, i, X, Y, Z));
    return best;
}

// A random forest: each node after the first of a tree joins an earlier node
// of its tree at a random offset; `spread` 0 puts every node of a tree's arms
// at the same distance (many paths of equal length).
X3DPolyLine RandomForest(std::mt19937& random, int nodes, int trees, int spread) {
    // Roots sit 1000 voxels apart in x so the trees never meet. Every other node is about 3 voxels
    // from its parent in x, with up to `spread` voxels of jitter on each axis.
    X3DPolyLine line;
    std::vector<UInt32> ids;
    std::vector<X3DPoint> points;
    std::uniform_int_distribution<int> step(-spread, spread);
    for (int i = 0; i < nodes; ++i) {
        // Node i belongs to tree i % trees and joins an earlier node of it.
        const bool root = i < trees;
        // Node i's tree is i % trees, and its parent is one of the earlier nodes of that tree. For
        // example, with trees = 2 and i = 5 the parent is node 1 or node 3.
        const int parent = root ? 0 : i % trees + trees * std::uniform_int_distribution<int>(0, i / trees - 1)(random);
        const X3DPoint base = root ? X3DPoint{i * 1000, 0, 0} : points[parent];
        const X3DPoint p{base.x + 3 + step(random), base.y + step(random), base.z + step(random)};
        points.push_back(p);
        ids.push_back(line.AddNode(p));
        if (!root) {
            EXPECT_TRUE(line.AddLine(ids[parent], ids.back()));
        }
    }
    return line;
}

// The strategy's values are compared with == against the exhaustive search, so any other order of
// adding up the segments would fail on the last bits.
TEST(LineLength, TreeDiameterEqualsTheExhaustiveSearchBitForBit) {
    struct Calibration {
        double X, Y, Z;
    };
    const Calibration calibrations[] = {{1, 1, 1}, {0.2, 0.2, 0.5}, {0.1037, 0.0971, 0.33}};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Between 2 and 121 nodes, 1 to 3 trees and a spread of 0 to 3, all drawn from the seed so
        // every failure can be repeated.
        const int nodes = 2 + int(random() % 120), trees = 1 + int(seed % 3), spread = int(seed % 4);
        const X3DPolyLine line = RandomForest(random, nodes, std::min(trees, nodes), spread);
        for (const Calibration& c : calibrations) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " nodes " << nodes << " X " << c.X);
            XPolyLineMeasurementObject object(1, "Tree", line);
            TestDataset dataset(X3DRect(0, 0, 0, 10, 10, 10));
            dataset.SetCalibration(c.X, c.Y, c.Z);
            XLineLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
            const auto& all = line.GetNodes();
            // Forests with no node of more than two lines get no longest values (as in the cases
            // above), so there is nothing to compare.
            if (std::none_of(all.begin(), all.end(), [](const auto& n) { return n.GetLineCount() > 2; })) continue;
            EXPECT_EQ(object.GetValue("Longest Length"), ExhaustiveLongest(line, 1, 1, 1));
            EXPECT_EQ(object.GetValue("Calibrated Longest Length"), ExhaustiveLongest(line, c.X, c.Y, c.Z));
        }
    }
}

// A star whose arms are the same segments in every order: every pair of arms
// is a longest path, and their lengths, summed in walking order, differ in
// the last bits by arm and by direction.
TEST(LineLength, StarOfEqualArmsMatchesTheExhaustiveSearch) {
    // The four steps sum to (4, 2, 3), so every arm ends at the same place, and every arm has the
    // same length uncalibrated.
    std::array<X3DPoint, 4> steps = {X3DPoint{1, 0, 0}, X3DPoint{0, 1, 1}, X3DPoint{1, 1, 1}, X3DPoint{2, 0, 1}};
    X3DPolyLine line;
    const UInt32 centre = line.AddNode({0, 0, 0});
    // Sorting first lets next_permutation run through all 24 orders, giving a star of 24 arms of
    // four segments each.
    std::sort(steps.begin(), steps.end(), [](const X3DPoint& a, const X3DPoint& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    do {
        UInt32 previous = centre;
        X3DPoint at{0, 0, 0};
        for (const X3DPoint& step : steps) {
            at = {at.x + step.x, at.y + step.y, at.z + step.z};
            const UInt32 next = line.AddNode(at);
            ASSERT_TRUE(line.AddLine(previous, next));
            previous = next;
        }
    } while (std::next_permutation(steps.begin(), steps.end(), [](const X3DPoint& a, const X3DPoint& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }));
    // Calibrations whose products are not exact in binary, so sums in different orders can differ.
    const double calibrations[][3] = {{0.1, 0.3, 0.7}, {0.2, 0.2, 0.5}, {0.13, 0.17, 0.19}};
    for (const auto& c : calibrations) {
        SCOPED_TRACE(c[0]);
        XPolyLineMeasurementObject object(1, "Star", line);
        TestDataset dataset(X3DRect(0, 0, 0, 100, 100, 100));
        dataset.SetCalibration(c[0], c[1], c[2]);
        XLineLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
        EXPECT_EQ(object.GetValue("Longest Length"), ExhaustiveLongest(line, 1, 1, 1));
        EXPECT_EQ(object.GetValue("Calibrated Longest Length"), ExhaustiveLongest(line, c[0], c[1], c[2]));
    }
}

TEST(LineLength, RegionObjectIsRejectedBeforeAnythingIsWritten) {
    XRegionMeasurementObject region(1, "Region", X3DRegion(X3DRect(0, 0, 0, 2, 2, 2)));
    TestDataset dataset(X3DRect(0, 0, 0, 4, 4, 4));
    // The strategy rejects the object before writing, so a wrong object type leaves it with no
    // measurements.
    EXPECT_THROW(XLineLengthMemntStgy().Measure(region, XMeasurementContext(&dataset, 1)), std::bad_cast);
    EXPECT_TRUE(region.GetMeasurementNames().empty());
}

// A track through the given positions at timepoints 1, 2, ... (times from the dataset).
X3DTrack MakeTrack(const std::vector<X3DPoint>& points) {
    // Timepoints run 1, 2, ...; each position is the node's point as floats.
    X3DTrack track;
    UInt32 t = 1;
    for (const X3DPoint& p : points) track.AddNodeInTimeOrder(p, t++, X3DPointF(float(p.x), float(p.y), float(p.z)));
    return track;
}

struct TrackCase {
    const char* name;
    std::vector<X3DPoint> points;
    double X, Y, Z;
    double length, calLength, displacement, calDisplacement, span;
    double velocity, calVelocity, rate, calRate, meandering;  // NaN: not written
};

// Three timepoints: steps of 5 and 12 give a length of 17, and first to last is sqrt(9 + 16 + 144)
// = 13. The times are 7, 8 and 9 s, so over 2 s the velocity is 8.5, the rate is 6.5 and the
// meandering index is 13 / 17. A single timepoint has no elapsed time, so no rates.
TEST(TrackMeasure, LengthsDisplacementsAndRates) {
    const double m = 13.0 / 17.0;
    const TrackCase cases[] = {
        {"three timepoints", {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, 1, 1, 1, 17, 17, 13, 13, 3, 8.5, 8.5, 6.5, 6.5, m},
        {"calibrated", {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, 2, 2, 2, 17, 34, 13, 26, 3, 8.5, 17, 6.5, 13, m},
        {"one timepoint", {{5, 5, 5}}, 1, 1, 1, 0, 0, 0, 0, 1, kNaN, kNaN, kNaN, kNaN, kNaN},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDataset dataset(X3DRect(0, 0, 0, 20, 20, 20), 1, 3);
        dataset.SetCalibration(c.X, c.Y, c.Z);
        dataset.SetTime(1, 7 * XTime::kOneSecond);
        dataset.SetTime(2, 8 * XTime::kOneSecond);
        dataset.SetTime(3, 9 * XTime::kOneSecond);
        XTrackMeasurementObject object(1, "Track", MakeTrack(c.points));
        XTrackMeasureStrategy().Measure(object, XMeasurementContext(&dataset, 1));
        // Time is the acquisition time of the track's first timepoint.
        EXPECT_EQ(object.GetValue("Time"), double(7 * XTime::kOneSecond));
        EXPECT_DOUBLE_EQ(object.GetValue("Total Length"), c.length);
        EXPECT_DOUBLE_EQ(object.GetValue("Total Calibrated Length"), c.calLength);
        EXPECT_DOUBLE_EQ(object.GetValue("Displacement"), c.displacement);
        EXPECT_DOUBLE_EQ(object.GetValue("CalDisplacement"), c.calDisplacement);
        // In each case here TimeSpan equals the number of entries in the track's timepoint list,
        // including repeats.
        EXPECT_EQ(object.GetValue("TimeSpan"), c.span);
        const std::pair<const char*, double> rates[] = {{"TrackVelocity", c.velocity},
                                                        {"CalTrackVelocity", c.calVelocity},
                                                        {"DisplacementRate", c.rate},
                                                        {"CalDisplacementRate", c.calRate},
                                                        {"MeanderingIndex", c.meandering}};
        for (auto [name, expected] : rates) {
            SCOPED_TRACE(name);
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(object.GetValue(name)));
            } else {
                // Rates are divisions, so they are checked to a tolerance rather than exactly.
                EXPECT_NEAR(object.GetValue(name), expected, 1e-6);
            }
        }
    }
}

TEST(TrackMeasure, SingleTimeSquareRoots) {
    // A step whose length is not exact in single precision: the stored length is
    // the single-precision square root, widened.
    TestDataset dataset(X3DRect(0, 0, 0, 20, 20, 20), 1, 2);
    dataset.SetCalibration(0.3, 0.7, 1.1);
    XTrackMeasurementObject object(1, "Track", MakeTrack({{0, 0, 0}, {1, 2, 3}}));
    XTrackMeasureStrategy().Measure(object, XMeasurementContext(&dataset, 1));
    EXPECT_EQ(object.GetValue("Total Length"), double(std::sqrt(14.0f)));
    // Calibrated components in single precision: (0.3, 1.4, 3.3) from the step (1, 2, 3). For a
    // two-node track the displacement is the same step, so it must match bit for bit.
    const float x = 0.3f, y = 2 * 0.7f, z = 3 * 1.1f;
    EXPECT_EQ(object.GetValue("Total Calibrated Length"), double(std::sqrt(x * x + y * y + z * z)));
    EXPECT_EQ(object.GetValue("CalDisplacement"), double(std::sqrt(x * x + y * y + z * z)));
}

TEST(TrackMeasure, RepeatedTimepointsAndSharedTimesGiveNoRates) {
    // Two nodes in timepoint 1 and one in 2, all acquired at the same time.
    X3DTrack track;
    track.AddNodeInTimeOrder({0, 0, 0}, 1, {0, 0, 0});
    track.AddNodeInTimeOrder({1, 0, 0}, 1, {1, 0, 0});
    track.AddNodeInTimeOrder({0, 3, 4}, 2, {0, 3, 4});
    TestDataset dataset(X3DRect(0, 0, 0, 20, 20, 20), 1, 2);
    dataset.SetTime(1, 5);
    dataset.SetTime(2, 5);
    XTrackMeasurementObject object(1, "Track", track);
    // Length uses one position per distinct timepoint: (0, 0, 0) then (0, 3, 4), which gives 5,
    // and the node at (1, 0, 0) is skipped. Equal times give zero elapsed time, so no velocity and
    // no meandering index.
    XTrackMeasureStrategy().Measure(object, XMeasurementContext(&dataset, 2));
    EXPECT_EQ(object.GetValue("TimeSpan"), 3);
    EXPECT_DOUBLE_EQ(object.GetValue("Total Length"), 5);  // one position per distinct timepoint
    EXPECT_TRUE(std::isnan(object.GetValue("TrackVelocity")));
    EXPECT_TRUE(std::isnan(object.GetValue("MeanderingIndex")));
}

// The colour comes from the tracking ID 20, which is palette entry 20 % 18 = 2 with alpha 127. It
// overrides the colour set before and ignores the object ID 3.
TEST(TrackMeasure, ColourFollowsTheTrackingID) {
    TestDataset dataset(X3DRect(0, 0, 0, 20, 20, 20), 1, 2);
    XTrackMeasurementObject object(3, "Track", MakeTrack({{0, 0, 0}, {1, 0, 0}}));
    object.SetColour(XARGB32Colour(255, 1, 2, 3));
    object.SetValue(20, "Tracking ID");
    XTrackMeasureStrategy().Measure(object, XMeasurementContext(&dataset, 1));
    XARGB32Colour expected = XNiceColours::kContrastingColours[20 % 18];
    expected.SetAlpha(127);
    EXPECT_EQ(object.GetColour(), expected);
    EXPECT_EQ(object.GetTrack().GetColour(), expected);
}

TEST(TrackMeasure, PolylineIsRejectedBeforeAnythingIsWritten) {
    XPolyLineMeasurementObject line(1, "Line", MakePolyLine({{0, 0, 0}, {1, 0, 0}}, {{0, 1}}));
    TestDataset dataset(X3DRect(0, 0, 0, 4, 4, 4));
    // A bad_cast means the object type is checked by a cast before any value is written.
    EXPECT_THROW(XTrackMeasureStrategy().Measure(line, XMeasurementContext(&dataset, 1)), std::bad_cast);
    EXPECT_TRUE(line.GetMeasurementNames().empty());
}

// Timepoint 3 has its time set. Timepoint 4 has none, and its time is expected to be (4 - 1)
// seconds.
TEST(TimeMeasure, StampsTimepointAndItsTime) {
    TestDataset dataset(X3DRect(0, 0, 0, 4, 4, 4), 1, 4);
    dataset.SetTime(3, 123456789);
    XRegionMeasurementObject region(1, "Region", X3DRegion(X3DRect(0, 0, 0, 2, 2, 2)));
    XTimeMeasureStrategy().Measure(region, XMeasurementContext(&dataset, 3));
    EXPECT_EQ(region.GetValue("Timepoint"), 3);
    EXPECT_EQ(region.GetValue("Time"), 123456789.0);
    XPolyLineMeasurementObject line(2, "Line", MakePolyLine({{0, 0, 0}, {1, 0, 0}}, {{0, 1}}));
    XTimeMeasureStrategy().Measure(line, XMeasurementContext(&dataset, 4));
    EXPECT_EQ(line.GetValue("Timepoint"), 4);
    EXPECT_EQ(line.GetValue("Time"), double(3 * XTime::kOneSecond));
}

struct RegionLengthCase {
    const char* name;
    X3DRegion region;
    double X, Y, Z;
    double length, calLength, diameter, calDiameter;
};

// Each expected diameter is that of a cylinder with the region's size and skeletal length: 2
// sqrt(volume / length / pi). Calibrated length scales the x run, so 5 voxels x 0.2 = 1.0. In the
// regions one voxel deep here the calibrated size uses the x-y area only (voxels x X x Y); in the
// 9x3x3 bar it uses the full volume with Z.
TEST(RegionLength, SkeletalLengthsAndDiameters) {
    const double pi = std::numbers::pi;
    const RegionLengthCase cases[] = {
        {"5 voxels along x", X3DRegion(X3DRect(0, 0, 0, 5, 1, 1)), 0.2, 0.3, 0.5, 5, 1.0, 2 * std::sqrt(1 / pi),
         2 * std::sqrt(5 * 0.2 * 0.3 / 1.0 / pi)},
        {"single voxel", X3DRegion(X3DRect(3, 3, 3, 4, 4, 4)), 0.2, 0.3, 0.5, 1, 0.2, 2 * std::sqrt(1 / pi),
         2 * std::sqrt(0.2 * 0.3 / 0.2 / pi)},
        {"bar 9x3x3", X3DRegion(X3DRect(0, 0, 0, 9, 3, 3)), 1, 1, 1, 9, 9, 2 * std::sqrt(81 / 9.0 / pi),
         2 * std::sqrt(81 / 9.0 / pi)},
        {"bar 9x3x3 calibrated", X3DRegion(X3DRect(0, 0, 0, 9, 3, 3)), 0.5, 0.5, 2, 9, 4.5,
         2 * std::sqrt(81 / 9.0 / pi), 2 * std::sqrt(81 * 0.5 * 0.5 * 2 / 4.5 / pi)},
    };
    for (const RegionLengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDataset dataset(X3DRect(-5, -5, -5, 20, 20, 20));
        dataset.SetCalibration(c.X, c.Y, c.Z);
        XRegionMeasurementObject object(1, "Region", c.region);
        XRegionLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
        EXPECT_NEAR(object.GetValue("Skeletal Length"), c.length, 1e-12);
        EXPECT_NEAR(object.GetValue("Skeletal Length (Cal.)"), c.calLength, 1e-12);
        EXPECT_NEAR(object.GetValue("Skeletal Diameter"), c.diameter, 1e-12);
        EXPECT_NEAR(object.GetValue("Skeletal Diameter (Cal.)"), c.calDiameter, 1e-12);
    }
    // Shows the bar's diameter as a readable number, about 3.385 voxels.
    EXPECT_NEAR(2 * std::sqrt(81 / 9.0 / pi), 3.385, 5e-4);
}

TEST(RegionLength, SeparateBlobsGetNoSkeletalValues) {
    // x 0-2 and x 7-9 are two separate pieces, so the region has no single skeleton and gets no
    // values.
    const X3DRegion blobs =
        MakeRegion(X3DRect(0, 0, 0, 10, 3, 3), [](SInt32 x, SInt32, SInt32) { return x < 3 || x > 6; });
    XRegionMeasurementObject object(1, "Blobs", blobs);
    TestDataset dataset(X3DRect(0, 0, 0, 10, 10, 10));
    XRegionLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
    EXPECT_TRUE(object.GetMeasurementNames().empty());
}

TEST(RegionLength, DiagonalNeighboursCountAsOnePiece) {
    // The voxels (0,0,0) to (3,3,3) touch only at corners, yet they are one piece. The length is 1
    // for the first voxel plus three diagonal steps of sqrt(3).
    const X3DRegion diagonal =
        MakeRegion(X3DRect(0, 0, 0, 4, 4, 4), [](SInt32 x, SInt32 y, SInt32 z) { return x == y && y == z; });
    XRegionMeasurementObject object(1, "Diagonal", diagonal);
    TestDataset dataset(X3DRect(0, 0, 0, 10, 10, 10));
    XRegionLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
    EXPECT_NEAR(object.GetValue("Skeletal Length"), 1 + 3 * std::sqrt(3.0), 1e-12);
}

TEST(RegionLength, FlatRegionUsesAreaForTheCalibratedDiameter) {
    const X3DRegion flat(X3DRect(0, 0, 0, 7, 1, 1));
    XRegionMeasurementObject object(1, "Flat", flat);
    TestDataset dataset(X3DRect(0, 0, 0, 10, 10, 1));
    // With a dataset one plane deep, the calibrated size is the area 7 x 0.25 over the calibrated
    // length 3.5, so the large Z of 10 plays no part.
    dataset.SetCalibration(0.5, 0.5, 10);
    XRegionLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
    EXPECT_NEAR(object.GetValue("Skeletal Diameter (Cal.)"), 2 * std::sqrt(7 * 0.25 / 3.5 / std::numbers::pi), 1e-12);
}
}  // namespace

namespace {
TEST(TrackMeasure, EmptyTrackIsReportedAndGetsNothing) {
    std::vector<std::string> reports;
    // Collects every internal error report, as expression|file|line text, while the watch lives.
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) {
        reports.push_back(std::string(r.expression) + "|" + r.file + "|" + std::to_string(r.line));
    });
    XTrackMeasurementObject empty;
    TestDataset dataset(X3DRect(0, 0, 0, 4, 4, 4));
    // A default track has no timepoints; the strategy must report this and write nothing.
    XTrackMeasureStrategy().Measure(empty, XMeasurementContext(&dataset, 1));
    EXPECT_EQ(reports, (std::vector<std::string>{"!timepointList.empty()|XTrackMeasureStrategy|44"}));
    EXPECT_TRUE(empty.GetMeasurementNames().empty());
}
}  // namespace
