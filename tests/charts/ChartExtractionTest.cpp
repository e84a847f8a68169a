// Chart extraction from measurements and tracks into chart samples.
#include <algorithm>

#include "ChartsFixture.h"
#include "XMeasurementChartingHelper.h"
#include "XTime.h"

using namespace charts_test;

namespace {

using Helper = XMeasurementChartingHelper;

// The position of a chartable measurement by its display name.
UInt32 Position(const Helper& helper, const std::string& displayName) {
    // The positions used by ExtractMeasurementsChart are indexes into this list of display names.
    const auto& names = helper.GetDisplayNames();
    const auto found = std::find(names.begin(), names.end(), displayName);
    // On a miss the failure is recorded and the returned position is the list's size, one past the
    // last valid index.
    EXPECT_NE(found, names.end()) << displayName;
    return UInt32(found - names.begin());
}

std::vector<UInt32> Positions(const Helper& helper, const std::vector<std::string>& displayNames) {
    std::vector<UInt32> positions;
    for (const std::string& name : displayNames) positions.push_back(Position(helper, name));
    return positions;
}

double Property(const XDataChart& chart, SInt32 dimension, UInt32 property) {
    // A property that was never set reads as NaN; since NaN never equals anything, EXPECT_EQ also
    // fails when either side was left unset.
    return chart.GetDimensionProperty(dimension, property).value_or(kNaN);
}

// Item names of one series.
std::vector<std::string> ItemNames(const XContainedChartDataSource& source, UInt32 series) {
    std::vector<std::string> names;
    // Items in series order, which is the order the objects were selected in.
    for (UInt32 i = 0; i < source.GetItemCount(series); ++i) names.push_back(source.GetItemName(series, i));
    return names;
}

}  // namespace

TEST_F(ChartsTest, SinglePlotOfOneObjectHasOneSeriesAndNoAxisAssignment) {
    const auto cell = Region(1, "Cell A", {{"Voxel Count", "", 42.0}});
    const UInt32 session = AddSession("Cells", {cell});
    Helper helper(itsSelection);
    const UInt32 id = helper.ExtractMeasurementsChart({Position(helper, "Voxel Count")}, Helper::kSinglePlot);

    ASSERT_NE(id, 0u);
    // The new chart is the only chart sample.
    EXPECT_EQ(Charts(), std::vector<UInt32>{id});
    XSampleDB& db = XSampleDB::GetDB();
    // The chart is added under the image, as one undo step named "Extract Chart", and is selected
    // in the library view.
    EXPECT_EQ(db.GetNormalParent(id), itsImage);
    EXPECT_EQ(db.GetUndoName(), "Extract Chart");
    EXPECT_EQ(itsLibraryView.GetSelectedSample(), id);
    XDBGetSample<XDataChart> chart(id);
    // The chart takes the session's name, and its source is named after the kind of object
    // charted.
    EXPECT_EQ(chart->GetName(), "Cells");
    const XContainedChartDataSource& source = chart->GetDataSource();
    EXPECT_EQ(source.GetName(), "Regions");
    ASSERT_EQ(source.GetDimensionCount(), 1u);
    EXPECT_EQ(source.GetDimensionName(0), "Voxel Count");
    ASSERT_EQ(source.GetSeriesCount(), 1u);
    // A single plot has one series with this fixed name.
    EXPECT_EQ(source.GetSeriesName(0), "Untitled Plot");
    EXPECT_EQ(ItemNames(source, 0), std::vector<std::string>{"Cell A"});
    // Each item keeps its object's colour.
    EXPECT_EQ(source.GetItemColour(0, 0), cell.GetColour());
    EXPECT_EQ(source.GetValue(0, 0, 0), 42.0);
    // With one dimension, the x axis shows item numbers, the y axis shows the dimension and there
    // is no third axis.
    EXPECT_EQ(chart->GetAxisDimension(0), XDataChart::kDimensionItemNumber);
    EXPECT_EQ(chart->GetAxisDimension(1), 0);
    EXPECT_EQ(chart->GetAxisDimension(2), XDataChart::kDimensionNone);
    // The item-number axis takes the major interval as its minor one too.
    EXPECT_EQ(Property(*chart, -1, XDataChart::kPropertyMinorInterval),
              Property(*chart, -1, XDataChart::kPropertyMajorInterval));

    // Undoing the step removes the chart sample itself.
    db.Undo();
    EXPECT_TRUE(Charts().empty());
    EXPECT_FALSE(db.Exists(id));
    (void)session;
}

TEST_F(ChartsTest, GroupedPlotsKeepKeyOrderAndSelectionOrderAndLeaveOutObjectsWithoutAKey) {
    struct Case {
        const char* name;
        UInt32 organisation;
        // NaN or infinity stands for an object with no usable key.
        std::vector<double> keys;  // per object (NaN: no value)
        std::vector<std::string> series;
        std::vector<std::vector<std::string>> items;
    };
    // Series follow ascending key order while items within a series keep selection order: with
    // timepoints 2, 1, 2, the series for timepoint 1 holds b and the one for timepoint 2 holds a
    // then c.
    const Case cases[] = {
        {"timepoints 2, 1, 2", Helper::kPlotPerTimepoint, {2, 1, 2}, {"Timepoint 1.0", "Timepoint 2.0"},
         {{"b"}, {"a", "c"}}},
        {"3.7 falls into 3, no value left out", Helper::kPlotPerTimepoint, {3.7, kNaN, 3.0},
         {"Timepoint 3.0"}, {{"a", "c"}}},
        {"tracking IDs", Helper::kPlotPerTrackingID, {7, 5, kInf}, {"Tracking ID 5.0", "Tracking ID 7.0"},
         {{"b"}, {"a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* grouping = c.organisation == Helper::kPlotPerTimepoint ? "Timepoint" : "Tracking ID";
        const auto a = Region(1, "a", {{grouping, "", c.keys[0]}, {"Voxel Count", "", 10}});
        const auto b = Region(2, "b", {{grouping, "", c.keys[1]}, {"Voxel Count", "", 20}});
        // The third region is named "c" although the variable is d.
        const auto d = Region(3, "c", {{grouping, "", c.keys[2]}, {"Voxel Count", "", 30}});
        AddSession("Cells", {a, b, d});
        Helper helper(itsSelection);
        const UInt32 id = helper.ExtractMeasurementsChart({Position(helper, "Voxel Count")}, c.organisation);
        XDBGetSample<XDataChart> chart(id);
        const XContainedChartDataSource& source = chart->GetDataSource();
        ASSERT_EQ(source.GetSeriesCount(), c.series.size());
        for (UInt32 s = 0; s < source.GetSeriesCount(); ++s) {
            EXPECT_EQ(source.GetSeriesName(s), c.series[s]);
            EXPECT_EQ(ItemNames(source, s), c.items[s]);
        }
        EXPECT_EQ(source.GetDimensionName(0), "Voxel Count");
    }
}

TEST_F(ChartsTest, NonFiniteValuesAreChartedAsZero) {
    const auto a = Region(1, "a", {{"Voxel Count", "", kInf}, {"Mean", "DAPI", 5.0}});
    const auto b = Region(2, "b", {{"Voxel Count", "", -kInf}});
    const auto c = Region(3, "c", {{"Voxel Count", "", 3.0}, {"Mean", "DAPI", kNaN}});
    AddSession("Cells", {a, b, c});
    Helper helper(itsSelection);
    const UInt32 id = helper.ExtractMeasurementsChart(Positions(helper, {"Voxel Count", "Mean"}), Helper::kSinglePlot);
    const XContainedChartDataSource& source = XDBGetSample<XDataChart>(id)->GetDataSource();
    // a's infinity, b's negative infinity, b's missing Mean and c's NaN all become 0; finite
    // values stay as they are.
    const double expected[3][2] = {{0.0, 5.0}, {0.0, 0.0}, {3.0, 0.0}};
    for (UInt32 k = 0; k < 3; ++k)
        for (UInt32 j = 0; j < 2; ++j) EXPECT_EQ(source.GetValue(0, k, j), expected[k][j]) << k << "," << j;
}

TEST_F(ChartsTest, TimeDimensionStartsAtZeroInTheUnitOfItsSpan) {
    struct Case {
        double span;  // ticks
        double divider, major, minor;
    };
    const Case cases[] = {
        {1, 1, 100, 10},
        {500 * double(XTime::kOneMillisecond), XTime::kOneMillisecond, 100.0 * XTime::kOneMillisecond,
         10.0 * XTime::kOneMillisecond},
        {30 * double(XTime::kOneSecond), XTime::kOneSecond, XTime::kOneSecond, 0.5 * XTime::kOneSecond},
        {90 * double(XTime::kOneSecond), XTime::kOneMinute, XTime::kOneMinute, 15.0 * XTime::kOneSecond},
        {3 * double(XTime::kOneHour), XTime::kOneHour, XTime::kOneHour, 15.0 * XTime::kOneMinute},
        {3 * double(XTime::kOneDay), XTime::kOneDay, XTime::kOneDay, XTime::kOneHour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        // Both objects start 10 s into time, so the check shows the values are made relative to
        // the earliest one rather than kept as stored.
        const double start = 10.0 * XTime::kOneSecond;
        const auto a = Region(1, "a", {{"Time", "", start + c.span}, {"Voxel Count", "", 1}});
        const auto b = Region(2, "b", {{"Time", "", start}, {"Voxel Count", "", 2}});
        AddSession("Cells", {a, b});
        Helper helper(itsSelection);
        // Time is passed second, so it is dimension 1.
        const UInt32 id = helper.ExtractMeasurementsChart(Positions(helper, {"Voxel Count", "Time"}), Helper::kSinglePlot);
        XDBGetSample<XDataChart> chart(id);
        const XContainedChartDataSource& source = chart->GetDataSource();
        EXPECT_EQ(source.GetDimensionType(1), XContainedChartDataSource::kTypeTime);
        // a, the later object, holds the whole span and b, the earlier one, holds 0.
        EXPECT_EQ(source.GetValue(0, 0, 1), c.span);
        EXPECT_EQ(source.GetValue(0, 1, 1), 0.0);
        EXPECT_EQ(chart->GetDimensionDivider(1), c.divider);
        EXPECT_EQ(Property(*chart, 1, XDataChart::kPropertyMinimum), 0.0);
        // The axis runs from 0 to the span in ticks; the divider only changes the unit it is shown
        // in.
        EXPECT_EQ(Property(*chart, 1, XDataChart::kPropertyMaximum), c.span);
        EXPECT_EQ(Property(*chart, 1, XDataChart::kPropertyMajorInterval), c.major);
        EXPECT_EQ(Property(*chart, 1, XDataChart::kPropertyMinorInterval), c.minor);
        // Time goes on the x axis, the other dimension on the y axis.
        EXPECT_EQ(chart->GetAxisDimension(0), 1);
        EXPECT_EQ(chart->GetAxisDimension(1), 0);
        EXPECT_EQ(chart->GetAxisDimension(2), XDataChart::kDimensionNone);
    }
}

TEST_F(ChartsTest, TimepointAxisReachesTwoAndSingleValuedTimeStaysOffTheXAxis) {
    const auto a = Region(1, "a", {{"Timepoint", "", 1}, {"Voxel Count", "", 5}, {"Mean", "DAPI", 7}});
    const auto b = Region(2, "b", {{"Timepoint", "", 1}, {"Voxel Count", "", 9}, {"Mean", "DAPI", 8}});
    AddSession("Cells", {a, b});
    Helper helper(itsSelection);
    const UInt32 id =
        helper.ExtractMeasurementsChart(Positions(helper, {"Timepoint", "Voxel Count", "Mean"}), Helper::kSinglePlot);
    XDBGetSample<XDataChart> chart(id);
    // Timepoint 1 everywhere would give an empty range, so the axis reaches at least 2 with
    // intervals of at least 1.
    EXPECT_EQ(Property(*chart, 0, XDataChart::kPropertyMinimum), 1.0);
    // Checked with >= so any outward rounding still passes.
    EXPECT_GE(Property(*chart, 0, XDataChart::kPropertyMaximum), 2.0);
    EXPECT_GE(Property(*chart, 0, XDataChart::kPropertyMajorInterval), 1.0);
    EXPECT_GE(Property(*chart, 0, XDataChart::kPropertyMinorInterval), 1.0);
    // Every timepoint is 1: the x axis shows item numbers, the dimensions follow in order.
    EXPECT_EQ(chart->GetAxisDimension(0), XDataChart::kDimensionItemNumber);
    EXPECT_EQ(chart->GetAxisDimension(1), 0);
    // Timepoint, the first dimension, goes on y and Voxel Count on z.
    EXPECT_EQ(chart->GetAxisDimension(2), 1);
    // Ordinary dimensions are rounded outwards.
    EXPECT_LE(Property(*chart, 1, XDataChart::kPropertyMinimum), 5.0);
    EXPECT_GE(Property(*chart, 1, XDataChart::kPropertyMaximum), 9.0);
}

TEST_F(ChartsTest, ChartNamesAreMadeUnique) {
    const auto a = Region(1, "a", {{"Voxel Count", "", 5}});
    AddSession("Cells", {a});
    Helper helper(itsSelection);
    const UInt32 voxels = Position(helper, "Voxel Count");
    // Each call extracts and adds another chart of the same selection.
    auto nameOfNext = [&] {
        return XDBGetSample<XDataChart>(helper.ExtractMeasurementsChart({voxels}, Helper::kSinglePlot))->GetName();
    };
    EXPECT_EQ(nameOfNext(), "Cells");
    // Repeated names get the next number, starting at 2.
    EXPECT_EQ(nameOfNext(), "Cells 2");
    EXPECT_EQ(nameOfNext(), "Cells 3");
    // Names that are not the base with a number do not count.
    XSampleDB& db = XSampleDB::GetDB();
    // Only "Cells 7" is the base name, one space and a whole number; the others carry a suffix, a
    // different base or two spaces.
    for (const char* other : {"Cells 7", "Cells 12a", "Cellsius 40", "Cells  99x"})
        db.AddSample(std::make_unique<XDataChart>(other), itsImage, -1, XSampleDB::kChildTypeNormal);
    // The next number is one above the highest one in use, so "Cells 7" gives 8.
    EXPECT_EQ(nameOfNext(), "Cells 8");
    // Names are cut to 200 characters; with no chart by that name, nothing is added to it.
    EXPECT_EQ(Helper::MakeUniqueChartName(XString(250, 'n')), XString(200, 'n'));
}

TEST_F(ChartsTest, TrackPositionsRelativeAndAbsoluteWithAndWithoutCalibration) {
    const auto track = Track(1, "Track 1", {{4, 5, 6}, {7, 3, 6}, {10, 9, 8}});
    AddSession("Tracks", {track});
    Helper helper(itsSelection);
    // A session holding only a track can be charted as tracks.
    ASSERT_TRUE(helper.IsTrackChart());

    auto values = [](UInt32 id) {
        const XContainedChartDataSource& source = XDBGetSample<XDataChart>(id)->GetDataSource();
        std::vector<std::vector<double>> points;
        for (UInt32 i = 0; i < source.GetItemCount(0); ++i)
            points.push_back({source.GetValue(0, i, 0), source.GetValue(0, i, 1), source.GetValue(0, i, 2)});
        return points;
    };
    const UInt32 relative = helper.ChartTracks(Helper::kRelativePositions);
    // Relative positions subtract the first point (4, 5, 6): (7, 3, 6) becomes (3, -2, 0) and (10,
    // 9, 8) becomes (6, 4, 2).
    EXPECT_EQ(values(relative), (std::vector<std::vector<double>>{{0, 0, 0}, {3, -2, 0}, {6, 4, 2}}));
    const UInt32 absolute = helper.ChartTracks(Helper::kAbsolutePositions);
    EXPECT_EQ(values(absolute), (std::vector<std::vector<double>>{{4, 5, 6}, {7, 3, 6}, {10, 9, 8}}));

    XDBGetSample<XDataChart> chart(relative);
    const XContainedChartDataSource& source = chart->GetDataSource();
    EXPECT_EQ(source.GetName(), "Track Points");
    EXPECT_EQ(source.GetDimensionName(0), "X (\xB5m)");
    EXPECT_EQ(source.GetSeriesName(0), "Track 1");
    EXPECT_EQ(ItemNames(source, 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(source.GetItemColour(0, 2), track.GetColour());
    // Track position charts share one scale across all three dimensions.
    EXPECT_EQ(chart->GetDisplayProperty(XDataChart::kDisplaySharedScale), 1.0);
    for (SInt32 d = 0; d < 3; ++d) {
        EXPECT_EQ(chart->GetAxisDimension(UInt32(d)), d);
        // The shared range spans every relative value: the lowest is -2 (Y of the second point)
        // and the highest 6 (X of the third), so each axis runs -2..6.
        EXPECT_EQ(Property(*chart, d, XDataChart::kPropertyMinimum), -2.0);
        EXPECT_EQ(Property(*chart, d, XDataChart::kPropertyMaximum), 6.0);
    }

    XSampleDB& db = XSampleDB::GetDB();
    // X is calibrated at 0.5 and Z at 2.0; there is no Y calibration sample.
    db.AddSample(std::make_unique<XDataFloat>("um/pixel (X)", 0.5), itsImage, -1, XSampleDB::kChildTypeNormal);
    db.AddSample(std::make_unique<XDataFloat>("um/pixel (Z)", 2.0), itsImage, -1, XSampleDB::kChildTypeNormal);
    // Only calibrated dimensions are scaled: (4, 5, 6) becomes (2, 5, 12), and Y stays in its
    // stored units.
    EXPECT_EQ(values(helper.ChartTracks(Helper::kAbsolutePositions)),
              (std::vector<std::vector<double>>{{2, 5, 12}, {3.5, 3, 12}, {5, 9, 16}}));
}

TEST_F(ChartsTest, CalibrationOfTheWrongClassFailsWithoutAddingAChart) {
    const auto track = Track(1, "Track 1", {{0, 0, 0}, {1, 1, 1}});
    AddSession("Tracks", {track});
    XSampleDB& db = XSampleDB::GetDB();
    // A folder under the Y calibration's name is the wrong sample class.
    db.AddSample(std::make_unique<XDataFolder>("um/pixel (Y)"), itsImage, -1, XSampleDB::kChildTypeNormal);
    const XString undoBefore = db.GetUndoName();
    Helper helper(itsSelection);
    EXPECT_EQ(ErrorOf([&] { helper.ChartTracks(Helper::kRelativePositions); }), kErrWrongSampleClass);
    EXPECT_TRUE(Charts().empty());
    // The undo name is unchanged, so the failed request left no undo step.
    EXPECT_EQ(db.GetUndoName(), undoBefore);
    // Headings use no calibration.
    EXPECT_NE(helper.ChartTracks(Helper::kHeadingAndDistance), 0u);
}

TEST_F(ChartsTest, HeadingsAreCompassBearingsWithClimbAndDistance) {
    struct Case {
        const char* name;
        // A step of -3 in y therefore points north.
        X3DPoint step;  // from (100, 100, 100); y grows downwards
        double xy, xyz, distance;
    };
    // Bearings run clockwise from north; the climb is the angle above the horizontal; a straight
    // vertical move has bearing 0.
    const Case cases[] = {
        {"north", {0, -3, 0}, 0, 0, 3},       {"east", {2, 0, 0}, 90, 0, 2},
        {"south", {0, 4, 0}, 180, 0, 4},      {"west", {-1, 0, 0}, 270, 0, 1},
        {"north-east", {1, -1, 0}, 45, 0, std::sqrt(2.0f)},
        {"south-east", {1, 1, 0}, 135, 0, std::sqrt(2.0f)},
        {"south-west", {-1, 1, 0}, 225, 0, std::sqrt(2.0f)},
        {"north-west", {-1, -1, 0}, 315, 0, std::sqrt(2.0f)},
        {"straight up", {0, 0, 5}, 0, 90, 5}, {"straight down", {0, 0, -2}, 0, -90, 2},
        {"climbing east", {3, 0, 3}, 90, 45, std::sqrt(18.0f)},
        {"no move", {0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const X3DPoint from{100, 100, 100};
        const auto track = Track(1, "T", {from, from + c.step});
        AddSession("Tracks", {track});
        Helper helper(itsSelection);
        // Checks that no case, including the zero-length step, reports an internal error.
        InternalErrors errors;
        XDBGetSample<XDataChart> chart(helper.ChartTracks(Helper::kHeadingAndDistance));
        EXPECT_TRUE(errors.itsTexts.empty());
        const XContainedChartDataSource& source = chart->GetDataSource();
        ASSERT_EQ(source.GetItemCount(0), 1u);
        EXPECT_NEAR(source.GetValue(0, 0, 0), c.xy, 1e-9);
        EXPECT_NEAR(source.GetValue(0, 0, 1), c.xyz, 1e-9);
        // Compared exactly with single-precision square roots, so the stored distance must equal
        // that float result.
        EXPECT_EQ(source.GetValue(0, 0, 2), c.distance);
        // A two-point track makes one step, named "1".
        EXPECT_EQ(source.GetItemName(0, 0), "1");
    }
}

TEST_F(ChartsTest, HeadingChartOfAOnePointTrackHasAnEmptySeriesAndFixedAxes) {
    const auto one = Track(1, "Lonely", {{3, 3, 3}});
    const auto two = Track(2, "Pair", {{0, 0, 0}, {0, 0, 1}});
    AddSession("Tracks", {one, two});
    Helper helper(itsSelection);
    XDBGetSample<XDataChart> chart(helper.ChartTracks(Helper::kHeadingAndDistance));
    const XContainedChartDataSource& source = chart->GetDataSource();
    // A one-point track still gets its own series, but it makes no step and so has no items.
    ASSERT_EQ(source.GetSeriesCount(), 2u);
    EXPECT_EQ(source.GetSeriesName(0), "Lonely");
    EXPECT_EQ(source.GetItemCount(0), 0u);
    EXPECT_EQ(source.GetItemCount(1), 1u);
    EXPECT_EQ(source.GetDimensionName(1), "(XY)Z Heading");
    // The x axis shows item numbers, the y axis the XY heading and the z axis the (XY)Z heading.
    EXPECT_EQ(chart->GetAxisDimension(0), XDataChart::kDimensionItemNumber);
    EXPECT_EQ(chart->GetAxisDimension(1), 0);
    EXPECT_EQ(chart->GetAxisDimension(2), 1);
    // The first four properties of each heading dimension are fixed values that do not depend on
    // the data, so even an empty series leaves the axes set.
    const double expected[2][4] = {{0, 360, 90, 22.5}, {-90, 90, 45, 5}};
    for (SInt32 d = 0; d < 2; ++d)
        for (UInt32 p = 0; p < 4; ++p) EXPECT_EQ(Property(*chart, d, p), expected[d][p]) << d << " " << p;
    // Adding the chart is still one undo step.
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Extract Chart");
}

TEST_F(ChartsTest, ChartCommandsApplyOnlyToFittingSelections) {
    const auto region = Region(1, "r");
    const auto line = PolyLine(2, "l");
    const auto track = Track(3, "t", {{0, 0, 0}});
    const UInt32 session = AddSession("Mixed", {region, line, track});
    struct Case {
        std::vector<UInt32> rows;
        bool measurements, tracks;
    };
    // Rows index the session's objects (0 region, 1 polyline, 2 track): one region allows only a
    // measurements chart, one track allows both, while no row, two rows or a row past the end
    // allow neither.
    const Case cases[] = {{{}, false, false}, {{0}, true, false}, {{2}, true, true},
                          {{0, 1}, false, false}, {{2, 0}, false, false}, {{7}, false, false}};
    for (const Case& c : cases) {
        itsSelection.itsRows = c.rows;
        EXPECT_EQ(Helper::CanExtractMeasurementsChart(itsSelection), c.measurements) << c.rows.size();
        EXPECT_EQ(Helper::CanChartTracks(itsSelection), c.tracks) << c.rows.size();
    }
    itsSelection.itsRows = {2};
    // Session 0 is refused quietly.
    itsSelection.itsSession = 0;
    EXPECT_FALSE(Helper::CanChartTracks(itsSelection));
    itsSelection.itsSession = itsImage;
    // A session id that names a sample of another class, here the image, throws instead.
    EXPECT_EQ(ErrorOf([&] { Helper::CanChartTracks(itsSelection); }), kErrWrongSampleClass);
    itsSelection.itsSession = session;
    {
        XChartingModule* module = static_cast<XChartingModule*>(
            XModuleManager::GetModuleManager().FindModuleWithSignature(XChartingModule::kSignature));
        // With the charting module signed out both commands are refused; signing it back in
        // restores them, which the last check shows.
        XModuleManager::GetModuleManager().SignOutModule(module);
        EXPECT_FALSE(Helper::CanChartTracks(itsSelection));
        EXPECT_FALSE(Helper::CanExtractMeasurementsChart(itsSelection));
        XModuleManager::GetModuleManager().SignInModule(module);
    }
    EXPECT_TRUE(Helper::CanChartTracks(itsSelection));
}

TEST_F(ChartsTest, ChartableMeasurementsNameTheirChannelAndTrackChartsListTrackMeasures) {
    // Mean is measured on two channels, so its display names must tell the channels apart.
    const auto a = Region(1, "a", {{"Voxel Count", "", 1}, {"Mean", "DAPI", 2}, {"Mean", "Spots", 3},
                                   {"Timepoint", "", 1}, {"Tracking ID", "", 4}});
    AddSession("Cells", {a});
    Helper helper(itsSelection);
    const auto& names = helper.GetDisplayNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Mean DAPI"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Mean Spots"), names.end());
    // Name is not offered for charting.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Name"), names.end());
    // A display name's position indexes the measurement key list too.
    EXPECT_EQ(helper.GetMeasurementKeys()[Position(helper, "Mean Spots")], XMeasurementKey("Mean", "Spots"));
    // The timepoint and tracking ID indexes are positions in the same list; they enable the
    // grouping options.
    EXPECT_EQ(helper.IndexOfTimepoint(), SInt32(Position(helper, "Timepoint")));
    EXPECT_EQ(helper.IndexOfTrackingID(), SInt32(Position(helper, "Tracking ID")));
    EXPECT_FALSE(helper.IsTrackChart());

    // Grouped dimensions are named by channel and measurement.
    const UInt32 id = helper.ExtractMeasurementsChart({Position(helper, "Mean Spots")}, Helper::kPlotPerTimepoint);
    // A grouped chart names the dimension channel first, unlike the display name, which puts the
    // measurement first.
    EXPECT_EQ(XDBGetSample<XDataChart>(id)->GetDataSource().GetDimensionName(0), "Spots Mean");
}

TEST_F(ChartsTest, BadRequestsAddNoChart) {
    const auto a = Region(1, "a", {{"Voxel Count", "", 1}});
    AddSession("Cells", {a});
    Helper helper(itsSelection);
    const UInt32 voxels = Position(helper, "Voxel Count");
    {
        InternalErrors errors;
        // An unknown organisation or track-chart kind returns 0 and is reported as an internal
        // error rather than thrown.
        EXPECT_EQ(helper.ExtractMeasurementsChart({voxels}, 3), 0u);
        EXPECT_EQ(helper.ChartTracks(5), 0u);
        EXPECT_EQ(errors.itsTexts, (std::vector<std::string>{"false", "false"}));
    }
    // A position past the end of the display names throws instead.
    EXPECT_EQ(ErrorOf([&] { helper.ExtractMeasurementsChart({99}, Helper::kSinglePlot); }), kErrBadArgument);
    {
        // A region is not a track: reported, and left out of the chart.
        InternalErrors errors;
        const UInt32 id = helper.ChartTracks(Helper::kRelativePositions);
        EXPECT_EQ(errors.itsTexts,
                  std::vector<std::string>{"typeid( measurement ) == typeid( const XTrackMeasurementObject& )"});
        EXPECT_EQ(XDBGetSample<XDataChart>(id)->GetDataSource().GetSeriesCount(), 0u);
        // Undo removes the empty chart, so the final check finds no chart at all.
        XSampleDB::GetDB().Undo();
    }
    // Without any view the requests cannot finish.
    XViewManager::GetManager().Clear();
    {
        InternalErrors errors;
        EXPECT_EQ(helper.ExtractMeasurementsChart({voxels}, Helper::kSinglePlot), 0u);
        // Both return 0; ChartTracks reports the region before the missing view and one more
        // report after it.
        EXPECT_EQ(helper.ChartTracks(Helper::kHeadingAndDistance), 0u);
        EXPECT_EQ(errors.itsTexts,
                  (std::vector<std::string>{"topView", "typeid( measurement ) == typeid( const XTrackMeasurementObject& )",
                                            "topView", "id"}));
    }
    // No failed or undone request left a chart behind.
    EXPECT_TRUE(Charts().empty());
}
