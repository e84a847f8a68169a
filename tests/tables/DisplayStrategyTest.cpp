// The display-strategy registry, its strategies' permissions and texts, the
// session column model, column filtering by kind and column headings.
#include <gtest/gtest.h>

#include "TablesFixture.h"
#include "XARGB32Colour.h"
#include "XDataRegistry.h"
#include "XMeasureTimeDS.h"
#include "XMeasurementDisplayStrategyManager.h"
#include "XObjectColorDisplayStrategy.h"
#include "XRegisterMeasurementDisplayStrategyMessage.h"
#include "XSessionColumnModel.h"
#include "XTime.h"

using namespace tables_test;

namespace {

// Maps each column to the heading the column model gives it. The channel count decides whether a
// channel name is added: the tests below expect "Mean [A]" with two channels and plain "Mean" with
// one.
std::vector<std::string> PairHeadings(const std::vector<XColumnPair>& columns, size_t channelCount) {
    std::vector<std::string> headings;
    for (const XColumnPair& column : columns)
        headings.push_back(XSessionColumnModel::GetColumnHeading(column, channelCount));
    return headings;
}

// Looks a strategy up by measurement name in the process-wide manager and throws when it is
// absent, so a misspelt name fails the test with that name instead of dereferencing null.
const XMeasurementDisplayStrategy& Strategy(const char* measurementName) {
    const XMeasurementDisplayStrategy* strategy =
        XMeasurementDisplayStrategyManager::GetManager().FindByMeasurementName(measurementName);
    if (!strategy) throw std::runtime_error(std::string("no display strategy ") + measurementName);
    return *strategy;
}

}  // namespace

TEST(DisplayStrategyRegistry, HoldsTheModulesStrategiesInColumnOrder) {
    struct Row {
        const char* measurement;
        const char* display;
        bool perChannel;
        UInt32 kinds;
    };
    // Rows list the first registered strategies in registry order. Kinds is a bit set:
    // FilterColumns below keeps a column when its kinds share a bit with the filter, so 15 is
    // shown for every kind tested there and 9 only for kinds 1 and 8. Only Min, Max, Mean and Sum
    // are per channel; those are the columns the model repeats for each channel.
    const Row expected[] = {
        {"ID", "ID", false, 15},
        {"Name", "Name", false, 15},
        {"Color", "Color", false, 15},
        {"Timepoint", "Timepoint", false, 9},
        {"Time", "Time", false, 15},
        {"Total Length", "Total Length", false, 6},
        {"Total Calibrated Length", "Total Length (\xB5m)", false, 6},
        {"Longest Length", "Longest Length", false, 2},
        {"Calibrated Longest Length", "Longest Length (\xB5m)", false, 2},
        {"Skeletal Length", "Skeletal Length", false, 1},
        {"Skeletal Length (Cal.)", "Skeletal Length", false, 1},
        {"Skeletal Diameter", "Skeletal Diameter", false, 1},
        {"Skeletal Diameter (Cal.)", "Skeletal Diameter", false, 1},
        {"Voxel Count", "Voxel Count", false, 1},
        {"Volume (Cal.)", "Volume", false, 1},
        {"Pixel Count", "Pixel Count", false, 1},
        {"Area (Cal.)", "Area", false, 1},
        {"Min", "Min", true, 1},
        {"Max", "Max", true, 1},
        {"Mean", "Mean", true, 1},
        {"Sum", "Sum", true, 1},
        {"Surface Area", "Surface Area", false, 1},
        {"Surface Area (Cal.)", "Surface Area", false, 1},
        {"Perimeter", "Perimeter", false, 1},
        {"Perimeter (Cal.)", "Perimeter", false, 1},
        {"Centroid X", "Centroid X", false, 1},
        {"Centroid Y", "Centroid Y", false, 1},
        {"Centroid Z", "Centroid Z", false, 1},
        {"Centroid X (Cal.)", "Centroid X", false, 1},
        {"Centroid Y (Cal.)", "Centroid Y", false, 1},
        {"Centroid Z (Cal.)", "Centroid Z", false, 1},
        {"Objects", "Objects", false, 1},
        {"Parent ID", "Parent ID", false, 1},
        {"Tracking ID", "Tracking ID", false, 5},
        {"Velocity vox.", "Velocity (vox/sec)", false, 1},
        {"Calibrated Velocity \xB5m", "Velocity (\xB5m/sec)", false, 1},
        {"TrackVelocity", "Track Velocity (vox/sec)", false, 4},
        {"CalTrackVelocity", "Track Velocity (\xB5m/sec)", false, 4},
        {"Distance", "Distance", false, 1},
        {"Calibrated Distance", "Distance (\xB5m)", false, 1},
        {"Displacement", "Displacement", false, 4},
        {"CalDisplacement", "Displacement (\xB5m)", false, 4},
        {"DisplacementRate", "Displacement Rate (vox/sec)", false, 4},
        {"CalDisplacementRate", "Displacement Rate (\xB5m/sec)", false, 4},
        {"MeanderingIndex", "Meandering Index", false, 4},
        {"TimeSpan", "Time Span", false, 4},
    };
    auto strategies = XMeasurementDisplayStrategyManager::GetManager().GetStrategies();
    ASSERT_GE(strategies.size(), std::size(expected));  // others may have been registered after them
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].measurement);
        EXPECT_EQ(strategies[i]->GetMeasurementName(), expected[i].measurement);
        EXPECT_EQ(strategies[i]->GetDisplayName(), expected[i].display);
        EXPECT_EQ(strategies[i]->IsPerChannel(), expected[i].perChannel);
        EXPECT_EQ(strategies[i]->GetKinds(), expected[i].kinds);
    }
    // The manager is published in the data registry under its protocol, so other code can list
    // measurement names without knowing the manager type. That list must match GetStrategies one
    // for one, including strategies appended after the expected ones.
    auto* published = XDataRegistry::Find<XMeasurementDisplayRegistryProtocol>();
    EXPECT_EQ(published, static_cast<XMeasurementDisplayRegistryProtocol*>(&XMeasurementDisplayStrategyManager::GetManager()));
    ASSERT_NE(published, nullptr);
    const std::vector<XString> names = published->ListMeasurementNames();
    ASSERT_EQ(names.size(), strategies.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], strategies[i]->GetMeasurementName());
}

TEST(DisplayStrategyRegistry, PermissionsOfEachKindOfColumn) {
    struct Row {
        const char* measurement;
        bool numeric, summarize, minMax, mean, sum, variance, exportable;
    };
    // Name is the only non-numeric column here, and Color is numeric but not exportable. Time
    // summarises with min, max and mean but offers neither sum nor variance.
    const Row expected[] = {
        {"ID", true, false, false, false, false, false, true},
        {"Name", false, false, false, false, false, false, true},
        {"Color", true, false, false, false, false, false, false},
        {"Time", true, true, true, true, false, false, true},
        {"Mean", true, true, true, true, true, true, true},
        {"Voxel Count", true, true, true, true, true, true, true},
    };
    for (const Row& row : expected) {
        SCOPED_TRACE(row.measurement);
        const XMeasurementDisplayStrategy& s = Strategy(row.measurement);
        EXPECT_EQ(s.IsNumeric(), row.numeric);
        EXPECT_EQ(s.CanSummarize(), row.summarize);
        EXPECT_EQ(s.HasMinMax(), row.minMax);
        EXPECT_EQ(s.HasMean(), row.mean);
        EXPECT_EQ(s.HasSum(), row.sum);
        EXPECT_EQ(s.HasVariance(), row.variance);
        EXPECT_EQ(s.IsExportable(), row.exportable);
    }
}

TEST(DisplayStrategyRegistry, CellValuesAndTexts) {
    // One object whose name holds a comma and quotes, with a Mean on channel DAPI and a
    // channel-less Voxel Count; the rows then probe each way a lookup can hit or miss.
    XRegionMeasurementObject object = Region(7, "Nucleus, \"big\"", {{"Mean", "DAPI", 12.5}, {"Voxel Count", "", 3}});
    XColumnPair dapi{"DAPI", &Strategy("Mean")};
    XColumnPair other{"GFP", &Strategy("Mean")};
    struct Row {
        const char* what;
        XColumnPair column;
        double value;  // NaN: expect NaN
        const char* text;
    };
    // Numbers are written with one decimal, so 7 becomes "7.0". A text column yields NaN as its
    // value but its own text. Any measurement or channel the object lacks gives NaN and "N/A".
    const Row rows[] = {
        {"ID", {"", &Strategy("ID")}, 7, "7.0"},
        {"Name", {"", &Strategy("Name")}, kNaN, "Nucleus, \"big\""},
        {"Mean on its channel", dapi, 12.5, "12.5"},
        {"Mean on a channel it lacks", other, kNaN, "N/A"},
        {"Voxel Count", {"", &Strategy("Voxel Count")}, 3, "3.0"},
        {"a measurement it lacks", {"", &Strategy("Surface Area")}, kNaN, "N/A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        double value = row.column.itsStrategy->GetCellValue(object, row.column);
        if (std::isnan(row.value))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_EQ(value, row.value);
        EXPECT_EQ(row.column.itsStrategy->GetCellText(object, row.column), row.text);
    }
}

TEST(DisplayStrategyRegistry, TimeColumnShowsOnlyFiniteValuesAsTimes) {
    const XMeasurementDisplayStrategy& time = Strategy("Time");
    const XMeasurementDisplayStrategy& mean = Strategy("Mean");
    const double inf = std::numeric_limits<double>::infinity();
    // Any non-finite value shows as "N/A" in the time column rather than being converted to a
    // time.
    EXPECT_EQ(time.FormatValue(kNaN), "N/A");
    EXPECT_EQ(time.FormatValue(inf), "N/A");
    EXPECT_EQ(time.FormatValue(-inf), "N/A");
    // 90.5 seconds must equal 90500000 ticks, so this line also ties XTime::kOneSecond to a
    // million ticks.
    EXPECT_EQ(time.FormatValue(90.5 * XTime::kOneSecond), XTime(90500000).GetTimeString(1, 3));
    EXPECT_EQ(time.FormatValue(1.9), XTime(1).GetTimeString(1, 3));  // truncated to whole ticks
    EXPECT_EQ(time.FormatValue(1e300), XTime(INT64_MAX).GetTimeString(1, 3));  // held at the end of the range
    // A base column hands an infinite value to the number formatting.
    EXPECT_EQ(mean.FormatValue(inf), XString(inf, 1, 1));
    EXPECT_EQ(mean.FormatValue(kNaN), "N/A");
}

TEST(DisplayStrategyRegistry, ColoursSortByHueThenSaturationThenBrightness) {
    auto value = [](UInt8 r, UInt8 g, UInt8 b) {
        return XObjectColorDisplayStrategy::GetSortValue(XARGB32Colour(127, r, g, b));
    };
    // Equal hue and saturation: the brighter colour sorts later.
    EXPECT_LT(value(100, 0, 0), value(200, 0, 0));
    EXPECT_LT(value(0, 50, 50), value(0, 100, 100));
    // Hue first: red before green before blue, whatever the brightness.
    EXPECT_LT(value(255, 0, 0), value(0, 10, 0));
    EXPECT_LT(value(0, 255, 0), value(0, 0, 10));
    // Then saturation: a greyish red before a pure red of the same hue and brightness.
    EXPECT_LT(value(200, 100, 100), value(200, 0, 0));
    // The sort value is hue times 65536 plus saturation times 256 plus brightness. For (10, 200,
    // 30) the brightness term is 200, the largest of the three channels.
    XARGB32Colour colour(127, 10, 200, 30);
    EXPECT_EQ(XObjectColorDisplayStrategy::GetSortValue(colour),
              colour.GetHue() * 65536.0 + colour.GetSaturation() * 256.0 + 200);
}

TEST(DisplayStrategyRegistry, RegistrationMessageAppendsOnce) {
    auto& manager = XMeasurementDisplayStrategyManager::GetManager();
    size_t before = manager.GetStrategies().size();
    auto strategy = std::make_unique<XMeasurementDisplayStrategy>("Test Registered", "Registered", false, 1);
    // The raw pointer is taken before the strategy is moved into the message, so the test can
    // check which object ended up last in the registry.
    const XMeasurementDisplayStrategy* raw = strategy.get();
    XRegisterMeasurementDisplayStrategyMessage message(nullptr, std::move(strategy));
    auto copy = message.Clone();
    manager.HandleMessage(message);
    manager.HandleMessage(*copy);  // the copy shares the strategy, already handed over
    manager.HandleMessage(XMessage(nullptr));  // anything else is ignored
    auto strategies = manager.GetStrategies();
    // Exactly one strategy is added, at the end. Because the manager is process-wide, this extra
    // entry is why the column-order test checks only a prefix of the registry.
    ASSERT_EQ(strategies.size(), before + 1);
    EXPECT_EQ(strategies.back(), raw);
}

TEST_F(TablesTest, ColumnModelExpandsChannelsInNameOrder) {
    // Mean is stored for channel B before channel A, yet the columns come out as "Mean [A]" then
    // "Mean [B]", so channels are ordered by name, not by first appearance. Base columns follow
    // registry order, Voxel Count before Mean.
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 4}, {"Mean", "B", 1}, {"Mean", "A", 2}});
    UInt32 twoChannels = AddSession("two", {a});
    XSessionColumnModel model(twoChannels);
    EXPECT_EQ(PairHeadings(model.GetColumns(), model.GetChannelCount()),
              (std::vector<std::string>{"ID", "Name", "Color", "Voxel Count", "Mean [A]", "Mean [B]"}));
    // Rows are indices into the session, one per object.
    EXPECT_EQ(model.GetRows(), (std::vector<UInt32>{0}));

    XRegionMeasurementObject b = Region(1, "b", {{"Mean", "DAPI", 1}});
    XRegionMeasurementObject c = Region(2, "c", {{"Mean", "DAPI", 2}});
    XSessionColumnModel one(AddSession("one", {b, c}));
    // With a single channel the heading drops the channel name, though the column still carries
    // "DAPI" for the value lookup.
    EXPECT_EQ(one.GetChannelCount(), 1u);
    EXPECT_EQ(PairHeadings(one.GetColumns(), one.GetChannelCount()),
              (std::vector<std::string>{"ID", "Name", "Color", "Mean"}));
    EXPECT_EQ(one.GetColumns().back().itsChannelName, "DAPI");
    EXPECT_EQ(one.GetRows(), (std::vector<UInt32>{0, 1}));
}

TEST_F(TablesTest, ColumnModelOfAnEmptySessionOrAnotherSample) {
    // A session with no objects gets no columns at all, not even ID, Name and Color.
    XSessionColumnModel empty(AddSession("empty", {}));
    EXPECT_TRUE(empty.GetRows().empty());
    EXPECT_TRUE(empty.GetColumns().empty());
    // The model accepts only measurement sessions. Built on the image sample it raises
    // kErrWrongSampleClass, which ErrorOf catches and returns.
    EXPECT_EQ(ErrorOf([&] { XSessionColumnModel model(itsImage); }), kErrWrongSampleClass);
}

TEST_F(TablesTest, FilterColumnsKeepsTheKindsColumnsOnce) {
    // One object of each kind carrying every measurement the kinds may show.
    std::vector<Value> values = {{"Time", "", 1},        {"Timepoint", "", 1},      {"Total Length", "", 1},
                                 {"Total Calibrated Length", "", 1}, {"Longest Length", "", 1},
                                 {"Calibrated Longest Length", "", 1}, {"Voxel Count", "", 1},
                                 {"Mean", "A", 1},        {"Tracking ID", "", 1},    {"TimeSpan", "", 1}};
    // The object is a polyline, but FilterColumns depends only on the columns and kinds passed,
    // not on the object type.
    XPolyLineMeasurementObject line = PolyLine(1, "l", values);
    XSessionColumnModel model(AddSession("all", {line}));
    struct Case {
        UInt32 kinds;
        std::vector<std::string> headings;
    };
    // Each case keeps, in model order, the columns whose kinds share a bit with the filter.
    // Tracking ID, with kinds 5, is kept for 1 and 4 but not for 2 or 8, and filter 0 drops every
    // column.
    const Case cases[] = {
        {2, {"ID", "Name", "Color", "Time", "Total Length", "Total Length (\xB5m)", "Longest Length",
             "Longest Length (\xB5m)"}},
        {1, {"ID", "Name", "Color", "Timepoint", "Time", "Voxel Count", "Mean", "Tracking ID"}},
        {4, {"ID", "Name", "Color", "Time", "Total Length", "Total Length (\xB5m)", "Tracking ID", "Time Span"}},
        {8, {"ID", "Name", "Color", "Timepoint", "Time"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        // Channel count 1 is passed so the Mean heading is shown without its channel.
        EXPECT_EQ(PairHeadings(XSessionColumnModel::FilterColumns(model.GetColumns(), c.kinds), 1), c.headings);
    }
    // Exact duplicates go; the same strategy on another channel stays.
    const XMeasurementDisplayStrategy* mean = &Strategy("Mean");
    // The null-strategy entry is dropped too, and the first of two equal pairs keeps its place.
    std::vector<XColumnPair> doubled = {{"A", mean}, {"B", mean}, {"A", mean}, {"", nullptr}};
    EXPECT_EQ(XSessionColumnModel::FilterColumns(doubled, 1), (std::vector<XColumnPair>{{"A", mean}, {"B", mean}}));
}
