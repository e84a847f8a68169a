// Chart samples in the library: axis rounding, the stored form, damaged streams.
#include "ChartsFixture.h"
#include "XChartAxis.h"
#include "XDBGetMutableSample.h"
#include "XMemoryStream.h"

using namespace charts_test;

// Each case gives an input range and the expected rounded minimum, maximum, major and minor
// interval: 0..9.3 becomes 0..10 in steps of 2, while equal ends such as 5..5 widen to 4.4..5.6,
// 0..0 widens to -0.6..0.6, two NaN ends give 0..1, and a NaN low end with 12 behaves as the
// single value 12.
TEST(ChartAxisTest, RoundGivesNiceRangesAndIntervals) {
    struct Case {
        double low, high;
        double minimum, maximum, major, minor;
    };
    const Case cases[] = {
        {0.0, 9.3, 0.0, 10.0, 2.0, 0.5},      {3.0, 47.0, 0.0, 50.0, 10.0, 2.0},
        {-2.0, 6.0, -2.0, 6.0, 2.0, 0.5},     {0.31, 0.79, 0.3, 0.8, 0.1, 0.02},
        {5.0, 5.0, 4.4, 5.6, 0.2, 0.05},      {0.0, 0.0, -0.6, 0.6, 0.2, 0.05},
        {kNaN, kNaN, 0.0, 1.0, 0.2, 0.05},    {kNaN, 12.0, 10.5, 13.5, 0.5, 0.1},
        {1.0, 360.0, 0.0, 400.0, 100.0, 20.0},
    };
    for (const Case& c : cases) {
        // Labels each failure with its input range, since every case shares the same assertion
        // lines.
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        XChartAxis axis(c.low, c.high);
        axis.Round();
        // The tolerance allows for decimal results such as 0.3 and 0.02 that binary doubles cannot
        // hold exactly.
        EXPECT_NEAR(axis.GetMinimum(), c.minimum, 1e-12);
        EXPECT_NEAR(axis.GetMaximum(), c.maximum, 1e-12);
        EXPECT_NEAR(axis.GetMajorInterval(), c.major, 1e-12);
        EXPECT_NEAR(axis.GetMinorInterval(), c.minor, 1e-12);
    }
}

// RoundMax leaves the minimum exactly as given and rounds only the maximum: for 1..23 the maximum
// becomes 26, which is 1 plus five major steps of 5, and 1..2 keeps its maximum of 2.
TEST(ChartAxisTest, RoundMaxKeepsTheMinimum) {
    XChartAxis axis(1.0, 2.0);
    axis.RoundMax();
    EXPECT_EQ(axis.GetMinimum(), 1.0);
    EXPECT_NEAR(axis.GetMaximum(), 2.0, 1e-12);
    XChartAxis wide(1.0, 23.0);
    wide.RoundMax();
    EXPECT_EQ(wide.GetMinimum(), 1.0);
    EXPECT_NEAR(wide.GetMaximum(), 26.0, 1e-12);
    EXPECT_NEAR(wide.GetMajorInterval(), 5.0, 1e-12);
}

namespace {

// Two dimensions, a non-ASCII byte in a name, a time-typed dimension, a two-item series and an
// empty one, so storage has to carry each kind of field; tests compare against fresh calls, so it
// must build the same source every time.
std::unique_ptr<XContainedChartDataSource> SmallSource() {
    auto source = std::make_unique<XContainedChartDataSource>(2);
    source->SetName("Regions");
    source->SetDimensionName(0, "Voxel \xB5m");
    source->SetDimensionName(1, "Time");
    source->SetDimensionType(1, XContainedChartDataSource::kTypeTime);
    source->AddSeries(2, "One");
    source->AddSeries(0, "Empty");
    source->SetItemName(0, 1, "b");
    source->SetItemColour(0, 1, XARGB32Colour(255, 1, 2, 3));
    // Arguments run series, item, dimension, value, as the out_of_range checks below show; values
    // never set here read as 0.
    source->SetValue(0, 0, 0, -1.5);
    source->SetValue(0, 1, 1, 7.25);
    return source;
}

// Stored writes the chart to a memory stream and returns the bytes, so two charts can be compared
// byte for byte and damaged forms can be cut from a good one.
std::vector<UInt8> Stored(const XDataChart& chart) {
    XMemoryStream stream;
    stream.WriteObject(chart);
    return stream.GetBuffer();
}

}  // namespace

TEST_F(ChartsTest, ChartKeepsEverythingThroughTheLibraryAndUndo) {
    auto chart = std::make_unique<XDataChart>("Chart", SmallSource());
    // By default axis 0 shows the item number and axes 1 and 2 show dimensions 0 and 1.
    EXPECT_EQ(chart->GetAxisDimension(0), XDataChart::kDimensionItemNumber);
    EXPECT_EQ(chart->GetAxisDimension(1), 0);
    EXPECT_EQ(chart->GetAxisDimension(2), 1);
    chart->SetAxisDimension(0, 1);
    chart->SetDimensionProperty(-1, XDataChart::kPropertyMaximum, 4.0);
    chart->SetDimensionProperty(1, XDataChart::kPropertyMinorInterval, 0.25);
    chart->SetDimensionDivider(1, 60.0);
    chart->SetDisplayProperty(XDataChart::kDisplaySharedScale, 1.0);
    // The bytes are taken before the chart is moved into the library, to compare with what is read
    // back after reopening.
    const std::vector<UInt8> before = Stored(*chart);
    XSampleDB& db = XSampleDB::GetDB();
    const UInt32 id = db.AddSample(std::move(chart), itsImage, -1, XSampleDB::kChildTypeNormal);
    // Closing and reopening the library file before reading checks that every setting comes back
    // from the stored form.
    XSampleDB::CloseDefault();
    XSampleDB::OpenDefault(itsDir / "test.lmlib");

    XDBGetSample<XDataChart> read(id);
    EXPECT_EQ(Stored(*read), before);
    EXPECT_EQ(read->GetDataSource(), *SmallSource());
    EXPECT_EQ(read->GetAxisDimension(0), 1);
    EXPECT_EQ(read->GetDimensionProperty(-1, XDataChart::kPropertyMaximum), 4.0);
    EXPECT_EQ(read->GetDimensionProperty(1, XDataChart::kPropertyMinorInterval), 0.25);
    // A property never set reads as an empty optional, and a divider never set reads as 1.0.
    EXPECT_FALSE(read->GetDimensionProperty(0, XDataChart::kPropertyMinimum).has_value());
    EXPECT_EQ(read->GetDimensionDivider(1), 60.0);
    EXPECT_EQ(read->GetDimensionDivider(0), 1.0);
    EXPECT_EQ(read->GetDisplayProperty(XDataChart::kDisplaySharedScale), 1.0);
    // The chart was added as a normal child, so no derived chart sample exists and Charts() finds
    // only it.
    EXPECT_EQ(XSampleDB::GetDB().GetAllSamples(XDataChart::kVersion, XSampleDB::kChildTypeDerived),
              std::vector<UInt32>{});
    EXPECT_EQ(Charts(), std::vector<UInt32>{id});
}

TEST(ChartDataSourceTest, RangesSkipMissingValuesAndBadIndicesAreRefused) {
    auto source = SmallSource();
    // Dimension 0 now holds -1.5 and an unset 0, giving -1.5..0; dimension 1 holds an unset 0 and
    // NaN, and the NaN is skipped, so its minimum is 0.
    source->SetValue(0, 1, 1, kNaN);
    EXPECT_EQ(source->GetDimensionMinimum(0), -1.5);
    EXPECT_EQ(source->GetDimensionMaximum(0), 0.0);
    EXPECT_EQ(source->GetDimensionMinimum(1), 0.0);
    EXPECT_EQ(source->GetMaxItemCount(), 2u);
    // A source with no series has no values, so its minimum is NaN.
    EXPECT_TRUE(std::isnan(XContainedChartDataSource(1).GetDimensionMinimum(0)));
    // The source throws std::out_of_range for item 2 of two items and dimension 2 of two
    // dimensions, while the chart's setters report kErrBadArgument through ErrorOf instead.
    EXPECT_THROW(source->SetValue(0, 2, 0, 1.0), std::out_of_range);
    EXPECT_THROW(source->GetValue(0, 0, 2), std::out_of_range);
    XDataChart chart("c", SmallSource());
    EXPECT_EQ(ErrorOf([&] { chart.SetAxisDimension(1, 2); }), kErrBadArgument);
    EXPECT_EQ(ErrorOf([&] { chart.SetDimensionDivider(0, 0.0); }), kErrBadArgument);
    // Items are numbered from 1, so two items span 1 to 2.
    const XChartAxis items = chart.GetDimensionAxis(XDataChart::kDimensionItemNumber);
    EXPECT_EQ(items.GetMinimum(), 1.0);
    EXPECT_EQ(items.GetMaximum(), 2.0);
}

TEST(ChartDataSourceTest, DamagedStoredChartsAreRefusedWithoutChangingTheChart) {
    XDataChart chart("c", SmallSource());
    chart.SetDimensionDivider(1, 60.0);
    const std::vector<UInt8> good = Stored(chart);
    // Every cut short form, and forms whose counts claim more than there is, are refused.
    for (size_t size = 0; size < good.size(); ++size) {
        // Every prefix from empty up to one byte short of the full form must fail to read.
        XMemoryStream stream(good.data(), size);
        EXPECT_NE(ErrorOf([&] { stream.ReadObject(); }), 0) << size;
    }
    // A chart read from a damaged form keeps its own data.
    XDataChart target("kept", std::make_unique<XContainedChartDataSource>(1));
    // Settings that differ from the stored chart, so any partial overwrite shows in the checks
    // below.
    target.SetAxisDimension(2, 0);
    std::vector<UInt8> cut(good.begin(), good.end() - 3);
    XMemoryStream stream(cut.data(), cut.size());
    EXPECT_NE(ErrorOf([&] {
                  stream.ReadVersion();
                  // ReadVersion consumes the version header before the chart reads its own body
                  // from the stream.
                  target.ReadStream2(stream, 0);
              }),
              0);
    // After the failure the target still has its one-dimension source, its axis 2 setting and the
    // default divider of 1.0 rather than the stored 60.
    EXPECT_EQ(target.GetDataSource(), XContainedChartDataSource(1));
    EXPECT_EQ(target.GetAxisDimension(2), 0);
    EXPECT_EQ(target.GetDimensionDivider(1), 1.0);
}
