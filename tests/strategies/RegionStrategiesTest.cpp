// Region statistics, centroid, surface area and perimeter strategies.
#include <cmath>
#include <typeinfo>

#include <gtest/gtest.h>

#include "CorvaneInternalError.h"
#include "TestDataset.h"
#include "TestRegions.h"
#include "X2DRegionStatsMemntStgy.h"
#include "XCentroidMemntStgy.h"
#include "XPerimeterMemntStrategy.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XRegionStatsMemntStgy.h"
#include "XSurfaceAreaMemntStgy.h"

namespace {
// An absent measurement reads back as NaN, so a non-NaN value means the strategy stored one; the
// empty channel asks for an object-level value.
bool Has(const XMeasurementObject& object, const char* name, const XString& channel = XString()) {
    return !std::isnan(object.GetValue(name, channel));
}

// A ten-voxel region: a 5 x 2 block in plane 0.
X3DRegion TenVoxels() { return X3DRegion(X3DRect(1, 1, 0, 6, 3, 1)); }

// The names expected present and absent for one dataset shape, and the expected calibrated size.
struct SizeCase {
    const char* name;
    X3DRect dataset;
    const char* count;
    const char* size;
    const char* absentCount;
    const char* absentSize;
    double expectedSize;
};

TEST(RegionStats, CountsAndCalibratedSizeFollowTheDatasetPlanes) {
    // With voxel sizes 0.5, 0.5 and 2.0, one plane gives an area of 10 × 0.25 = 2.5 and ignores
    // the z size; three planes give a volume of 10 × 0.5 = 5.0.
    const SizeCase cases[] = {
        {"one plane", X3DRect(0, 0, 0, 8, 8, 1), "Pixel Count", "Area (Cal.)", "Voxel Count", "Volume (Cal.)", 2.5},
        {"three planes", X3DRect(0, 0, 0, 8, 8, 3), "Voxel Count", "Volume (Cal.)", "Pixel Count", "Area (Cal.)", 5.0},
    };
    for (const SizeCase& c : cases) {
        // Both the 2D and the 3D class run on both datasets: the names and sizes follow the
        // dataset's plane count, not the class.
        for (bool twoD : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (twoD ? " (2D class)" : " (3D class)"));
            TestDataset dataset(c.dataset);
            dataset.SetCalibration(0.5, 0.5, 2.0);
            XRegionMeasurementObject object(1, "Region", TenVoxels());
            std::unique_ptr<XRegionStatsMemntStgy> strategy =
                twoD ? std::make_unique<X2DRegionStatsMemntStgy>() : std::make_unique<XRegionStatsMemntStgy>();
            strategy->Measure(object, XMeasurementContext(&dataset, 1));
            EXPECT_EQ(object.GetValue(c.count), 10);
            EXPECT_DOUBLE_EQ(object.GetValue(c.size), c.expectedSize);
            EXPECT_FALSE(Has(object, c.absentCount));
            EXPECT_FALSE(Has(object, c.absentSize));
            EXPECT_FALSE(Has(object, "Standard Deviation", "Channel 1"));
        }
    }
}

TEST(RegionStats, IntensitiesPerChannel) {
    TestDataset dataset(X3DRect(0, 0, 0, 8, 8, 2), 2);
    dataset.SetChannelName(1, "DAPI");
    dataset.SetChannelName(2, "GFP");
    XVolume* dapi = dataset.GetStoredVolume(1, 1);
    XVolume* gfp = dataset.GetStoredVolume(1, 2);
    // The 3 × 2 × 2 box loses the three voxels with x + y + z = 5, (3, 2, 0), (2, 2, 1) and (3, 1,
    // 1), leaving nine.
    const X3DRegion region = MakeRegion(X3DRect(1, 1, 0, 4, 3, 2), [](SInt32 x, SInt32 y, SInt32 z) { return x + y + z != 5; });
    double sum = 0, minimum = 1e9, maximum = -1;
    UInt32 count = 0;
    for (SInt32 z = 0; z < 2; ++z)
        for (SInt32 y = 0; y < 8; ++y)
            for (SInt32 x = 0; x < 8; ++x) {
                // GFP is 2v + 1 of DAPI everywhere, so its min, max and mean follow the same map,
                // and its sum is 2 × sum + count = (2 × mean + 1) × count.
                const double v = 10 * x + 3 * y + 100 * z;
                dapi->SetValue(x, y, z, v);
                gfp->SetValue(x, y, z, 2 * v + 1);
                // The expected values come from a full scan with Contains, apart from whatever
                // traversal the strategy uses.
                if (region.Contains(x, y, z)) sum += v, ++count, minimum = std::min(minimum, v), maximum = std::max(maximum, v);
            }
    XRegionMeasurementObject object(1, "Region", region);
    XRegionStatsMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
    const double mean = sum / count;
    EXPECT_EQ(object.GetValue("Min", "DAPI"), minimum);
    EXPECT_EQ(object.GetValue("Max", "DAPI"), maximum);
    EXPECT_DOUBLE_EQ(object.GetValue("Mean", "DAPI"), mean);
    EXPECT_DOUBLE_EQ(object.GetValue("Sum", "DAPI"), sum);
    EXPECT_EQ(object.GetValue("Min", "GFP"), 2 * minimum + 1);
    EXPECT_EQ(object.GetValue("Max", "GFP"), 2 * maximum + 1);
    EXPECT_DOUBLE_EQ(object.GetValue("Mean", "GFP"), 2 * mean + 1);
    EXPECT_DOUBLE_EQ(object.GetValue("Sum", "GFP"), (2 * mean + 1) * count);
    EXPECT_EQ(object.GetValue("Voxel Count"), double(count));
}

TEST(RegionStats, ComponentsAreStoredUnderComposedChannelNames) {
    TestDataset dataset(X3DRect(0, 0, 0, 4, 4, 1), 1);
    dataset.SetChannelName(1, "RGB");
    XVolume* rgb = dataset.SetComponentVolume(1, 1, X3DRect(0, 0, 0, 4, 4, 1), XVoxelType::kUInt8, {"Red", "Green", "Blue"});
    // Component c holds 10c + x, so the two-voxel region at x = 1 and 2 gives min 10c + 1, max 10c
    // + 2 and mean 10c + 1.5.
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 4; ++x)
            for (UInt32 c = 1; c <= 3; ++c) rgb->SetValue(x, y, 0, 10 * c + x, c);
    XRegionMeasurementObject object(1, "Region", X3DRegion(X3DRect(1, 1, 0, 3, 2, 1)));
    XRegionStatsMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
    const char* components[] = {"Red", "Green", "Blue"};
    for (UInt32 c = 1; c <= 3; ++c) {
        // Component values go under names such as "RGB (Red)", never under the bare channel name.
        const XString channel = XString("RGB (") + components[c - 1] + ")";
        SCOPED_TRACE(channel);
        EXPECT_EQ(object.GetValue("Min", channel), 10.0 * c + 1);
        EXPECT_EQ(object.GetValue("Max", channel), 10.0 * c + 2);
        EXPECT_DOUBLE_EQ(object.GetValue("Mean", channel), 10.0 * c + 1.5);
        EXPECT_DOUBLE_EQ(object.GetValue("Sum", channel), (10.0 * c + 1.5) * 2);
    }
    EXPECT_FALSE(Has(object, "Mean", "RGB"));
    // Twelve per-channel values and the two object-level ones.
    EXPECT_EQ(object.GetValues().size(), 14u);
}

TEST(RegionStats, ChannelsOutsideTheRegionOrWithoutVolumesAreSkipped) {
    TestDataset dataset(X3DRect(0, 0, 0, 8, 8, 3), 4);
    dataset.SetVolumeBounds(1, 1, X3DRect(0, 0, 0, 4, 8, 3));  // region reaches x = 4, one beyond
    dataset.RemoveVolume(1, 2);
    dataset.SetMeasured(3, false);
    XRegionMeasurementObject object(1, "Region", X3DRegion(X3DRect(2, 2, 1, 5, 4, 2)));
    // Only channel 4 gets values: a volume that does not cover the whole region is skipped, not
    // measured in part.
    XRegionStatsMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
    for (int c = 1; c <= 3; ++c) EXPECT_FALSE(Has(object, "Mean", XString("Channel " + std::to_string(c)))) << c;
    EXPECT_TRUE(Has(object, "Mean", "Channel 4"));
    // 3 × 2 × 1 = 6 voxels.
    EXPECT_EQ(object.GetValue("Voxel Count"), 6);
    EXPECT_EQ(dataset.GetVolumeRequests(), 3);  // the unmeasured channel's volume is never asked for
}

TEST(RegionStats, NonRegionObjectGetsNoObjectLevelValues) {
    X3DPolyLine line;
    line.AddLine(line.AddNode({0, 0, 0}), line.AddNode({2, 0, 0}));
    XPolyLineMeasurementObject object(1, "Line", line);
    TestDataset dataset(X3DRect(0, 0, 0, 4, 4, 4));
    // The cast to a region object fails with std::bad_cast before any value is written.
    EXPECT_THROW(XRegionStatsMemntStgy().Measure(object, XMeasurementContext(&dataset, 1)), std::bad_cast);
    EXPECT_FALSE(Has(object, "Voxel Count"));
}

TEST(Centroid, ZValuesOnlyOnThreeDimensionalData) {
    const X3DRegion region(X3DRect(2, 4, 0, 5, 6, 1));  // centre (3, 4.5, 0)
    for (SInt32 planes : {1, 4}) {
        SCOPED_TRACE(planes);
        TestDataset dataset(X3DRect(0, 0, 0, 10, 10, planes));
        dataset.SetCalibration(0.5, 2, 3);
        XRegionMeasurementObject object(1, "Region", region);
        XCentroidMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
        // Calibrated centroids scale by the x and y voxel sizes: 3 × 0.5 = 1.5 and 4.5 × 2 = 9.
        EXPECT_EQ(object.GetValue("Centroid X"), 3);
        EXPECT_EQ(object.GetValue("Centroid Y"), 4.5);
        EXPECT_EQ(object.GetValue("Centroid X (Cal.)"), 1.5);
        EXPECT_EQ(object.GetValue("Centroid Y (Cal.)"), 9);
        EXPECT_EQ(Has(object, "Centroid Z"), planes > 1);
        EXPECT_EQ(Has(object, "Centroid Z (Cal.)"), planes > 1);
        // Four x and y values, plus the two z values on the four-plane dataset.
        EXPECT_EQ(object.GetValues().size(), planes > 1 ? 6u : 4u);
    }
}

TEST(SurfaceAreaStrategy, StoresBothAreas) {
    TestDataset dataset(X3DRect(0, 0, 0, 10, 10, 10));
    dataset.SetCalibration(0.5, 0.5, 2.0);
    XRegionMeasurementObject object(1, "Box", X3DRegion(X3DRect(0, 0, 0, 4, 3, 2)));
    XSurfaceAreaMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
    // 52 faces: 2 × (4 × 3 + 4 × 2 + 3 × 2). Calibrated: the 24 faces normal to z are 0.25 each, 6
    // in all, and the 16 normal to y and 12 normal to x are 0.5 × 2 = 1 each, giving 6 + 16 + 12 =
    // 34.
    EXPECT_EQ(object.GetValue("Surface Area"), 52);
    EXPECT_DOUBLE_EQ(object.GetValue("Surface Area (Cal.)"), 34);
}

TEST(Perimeter, IgnoresTheZCalibration) {
    const X3DRegion square(X3DRect(0, 0, 0, 4, 4, 1));
    double first[2] = {}, second[2] = {};
    for (double z : {1.0, 50.0}) {
        TestDataset dataset(X3DRect(0, 0, 0, 10, 10, 1));
        dataset.SetCalibration(0.5, 0.5, z);
        XRegionMeasurementObject object(1, "Square", square);
        XPerimeterMemntStrategy().Measure(object, XMeasurementContext(&dataset, 1));
        double* out = z == 1.0 ? first : second;
        out[0] = object.GetValue("Perimeter");
        out[1] = object.GetValue("Perimeter (Cal.)");
    }
    EXPECT_GT(first[0], 0);
    // The calibrated perimeter is the voxel-unit one times the x and y size 0.5, whatever z size
    // is set.
    EXPECT_DOUBLE_EQ(first[1], first[0] * 0.5);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[1], second[1]);
}

TEST(ShapeStrategies, RejectNonRegionObjects) {
    X3DPolyLine line;
    line.AddLine(line.AddNode({0, 0, 0}), line.AddNode({2, 0, 0}));
    TestDataset dataset(X3DRect(0, 0, 0, 4, 4, 4));
    XCentroidMemntStgy centroid;
    XSurfaceAreaMemntStgy surface;
    XPerimeterMemntStrategy perimeter;
    // One loop runs the three strategies through their common base.
    for (XMeasurementStrategy* strategy : std::initializer_list<XMeasurementStrategy*>{&centroid, &surface, &perimeter}) {
        XPolyLineMeasurementObject object(1, "Line", line);
        EXPECT_THROW(strategy->Measure(object, XMeasurementContext(&dataset, 1)), std::bad_cast) << strategy->GetName();
        // Each throws before storing anything on the line object.
        EXPECT_TRUE(object.GetMeasurementNames().empty());
    }
}
}  // namespace
