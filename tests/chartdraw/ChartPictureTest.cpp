// Chart pictures: each series' colour where its points are drawn (in each
// projection of a three-dimensional chart), axes shared between projections,
// SVG that parses with one coloured group per series, and refused requests.
#include <gtest/gtest.h>

#include <QFile>
#include <QCategoryAxis>
#include <QImage>
#include <QValueAxis>
#include <QtCharts/QChart>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "XChartDrawEntry.h"
#include "XChartPicture.h"
#include "XDataChart.h"

// The C entry point behind Draw; a zero result means the picture was written, and any other result
// leaves the reason in the message buffer of messageSize bytes.
extern "C" int CorvaneDrawChart(const XDataChart* chart, const char* path, const char* format, int width, int height,
                                char* message, std::size_t messageSize);

namespace {

// Opaque colours far apart in every channel, so each sampled pixel can be matched to one of them;
// kGreen is given to a single item, which tells an item's own colour apart from its series'
// colour.
const XARGB32Colour kRed(255, 230, 20, 20), kBlue(255, 20, 40, 220), kGreen(255, 20, 180, 60);

// Two series of a one-dimension chart; the second series' last item has its own colour.
std::unique_ptr<XDataChart> TwoSeriesChart(bool paths = false) {
    // Two dimensions: Volume then Mean, in the order the values array holds them.
    auto source = std::make_unique<XContainedChartDataSource>(2);
    source->SetDimensionName(0, "Volume");
    source->SetDimensionName(1, "Mean");
    // Indexed [series][item][dimension]; series 0 covers Volume 1 to 3 and series 1 covers 4 to 7,
    // so no point of one series lands on a point of the other.
    const double values[2][3][2] = {{{1, 10}, {2, 40}, {3, 25}}, {{4, 60}, {6, 15}, {7, 72}}};
    for (UInt32 s = 0; s < 2; ++s) {
        source->AddSeries(3, s == 0 ? "Red" : "Blue");
        for (UInt32 i = 0; i < 3; ++i) {
            source->SetItemColour(s, i, s == 0 ? kRed : kBlue);
            for (UInt32 d = 0; d < 2; ++d) source->SetValue(s, i, d, values[s][i][d]);
        }
    }
    // This must follow the loop, which sets every item of series 1 to kBlue; set earlier, it would
    // be overwritten.
    source->SetItemColour(1, 2, kGreen);
    auto chart = std::make_unique<XDataChart>("Two", std::move(source));
    // Axis 0 shows Volume, axis 1 shows Mean, and with no third axis the chart is flat and is
    // drawn as a single projection.
    chart->SetAxisDimension(0, 0);
    chart->SetAxisDimension(1, 1);
    chart->SetAxisDimension(2, XDataChart::kDimensionNone);
    // The flag only sets the shared-scale property; the chart still has two dimensions, so it
    // keeps one projection either way.
    if (paths) chart->SetDisplayProperty(XDataChart::kDisplaySharedScale, 1.0);
    return chart;
}

// Two tracks' positions in X, Y and Z (um), as track position charts hold
// them; the tracks lie apart in every projection. The second track's last
// point has its own colour.
std::unique_ptr<XDataChart> TracksChart(bool sharedScale = true) {
    auto source = std::make_unique<XContainedChartDataSource>(3);
    source->SetDimensionName(0, "X (\xB5m)");
    source->SetDimensionName(1, "Y (\xB5m)");
    source->SetDimensionName(2, "Z (\xB5m)");
    // Track 1 covers X 10..30, Y 200..260, Z 3..8 and track 2 covers X 55..75, Y 120..180, Z
    // 12..18; no two ranges overlap, so the tracks lie apart in X-Y, X-Z and Y-Z.
    const double values[2][3][3] = {{{10, 200, 3}, {20, 260, 5}, {30, 220, 8}},
                                    {{55, 120, 12}, {65, 150, 15}, {75, 180, 18}}};
    for (UInt32 s = 0; s < 2; ++s) {
        source->AddSeries(3, s == 0 ? "Track 1" : "Track 2");
        for (UInt32 i = 0; i < 3; ++i) {
            source->SetItemColour(s, i, s == 0 ? kRed : kBlue);
            for (UInt32 d = 0; d < 3; ++d) source->SetValue(s, i, d, values[s][i][d]);
        }
    }
    // Set after the loop, so it is not overwritten with kBlue.
    source->SetItemColour(1, 2, kGreen);
    auto chart = std::make_unique<XDataChart>("Tracks", std::move(source));
    // Axis n shows dimension n, so all three axes carry data.
    for (UInt32 axis = 0; axis < 3; ++axis) chart->SetAxisDimension(axis, SInt32(axis));
    // Without the shared scale the chart is drawn flat even though it has three dimensions.
    if (sharedScale) chart->SetDisplayProperty(XDataChart::kDisplaySharedScale, 1.0);
    return chart;
}

class ChartPictureTest : public testing::Test {
protected:
    void SetUp() override {
        // The directory name includes the process id, so test processes that run side by side do
        // not write into or delete each other's files.
        itsDir = std::filesystem::temp_directory_path() / ("lm-chartdraw-" + std::to_string(getpid()));
        std::filesystem::create_directories(itsDir);
        // Runs before any test builds a picture, a layout or a QChart.
        XChartPicture::EnsureApplication();
    }
    void TearDown() override {
        // With the error_code overload a failed removal cannot throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // Draws through the library's entry, as the command line does; answers the message on failure.
    std::string Draw(const XDataChart& chart, const std::filesystem::path& path, const char* format, int w = 640,
                     int h = 480) {
        // Zeroed, so a failure that writes no text still gives a terminated, empty message.
        char message[256] = {};
        // An empty string means success, which lets tests ASSERT_EQ against "" and see the
        // library's reason in the failure output.
        return CorvaneDrawChart(&chart, path.c_str(), format, w, h, message, sizeof message) == 0
                   ? std::string()
                   : std::string("failed: ") + message;
    }

    std::filesystem::path itsDir;
};

// qRgb sets alpha to 255; callers also mask with 0xFFFFFF, so only red, green and blue are
// compared.
QRgb Rgb(XARGB32Colour c) { return qRgb(c.GetRed(), c.GetGreen(), c.GetBlue()); }

}  // namespace

TEST_F(ChartPictureTest, PngShowsEachPointInItsItemsColour) {
    for (bool paths : {false, true}) {
        SCOPED_TRACE(paths ? "with paths" : "points only");
        const auto chart = TwoSeriesChart(paths);
        const std::filesystem::path file = itsDir / "two.png";
        ASSERT_EQ(Draw(*chart, file, "png"), "");
        QImage image(QString::fromStdString(file.string()));
        ASSERT_EQ(image.size(), QSize(640, 480));
        // The layout is computed apart from the drawing but at the same 640x480 size that Draw
        // uses by default, so its point positions must be the pixels where the points were drawn.
        const XChartPicture layout(*chart, QSize(640, 480));
        EXPECT_EQ(layout.GetProjectionCount(), 1u);
        const struct {
            unsigned series, item;
            XARGB32Colour colour;
        } points[] = {{0, 0, kRed}, {0, 2, kRed}, {1, 0, kBlue}, {1, 2, kGreen}};
        for (const auto& p : points) {
            // A null point means the layout placed nothing for that item; isNull is also true at
            // (0, 0), which no plotted point reaches here.
            const QPointF at = layout.GetPointPosition(p.series, p.item);
            ASSERT_FALSE(at.isNull());
            // Item 1/2 must be green rather than blue, which shows that each item is drawn in its
            // own colour.
            EXPECT_EQ(image.pixel(at.toPoint()) & 0xFFFFFF, Rgb(p.colour) & 0xFFFFFF)
                << p.series << "/" << p.item << " at " << at.x() << "," << at.y();
        }
        // Points of different series lie apart, and the background between them is not a series colour.
        EXPECT_NE(layout.GetPointPosition(0, 0), layout.GetPointPosition(1, 0));
        // The pixel near the corner lies outside every point and must be background white, not a
        // series colour.
        EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
    }
}

TEST_F(ChartPictureTest, TrackPositionsShowEachSeriesColourInThreeProjectionsSideBySide) {
    const auto chart = TracksChart();
    const QSize size(1200, 480);
    const std::filesystem::path file = itsDir / "tracks.png";
    // At 1200 px wide each of the three projections gets 400 px.
    ASSERT_EQ(Draw(*chart, file, "png", size.width(), size.height()), "");
    const QImage image(QString::fromStdString(file.string()));
    ASSERT_EQ(image.size(), size);
    const XChartPicture layout(*chart, size);
    ASSERT_EQ(layout.GetProjectionCount(), 3u);
    const struct {
        unsigned series, item;
        XARGB32Colour colour;
    } points[] = {{0, 0, kRed}, {0, 1, kRed}, {1, 0, kBlue}, {1, 2, kGreen}};
    for (unsigned projection = 0; projection < 3; ++projection) {
        SCOPED_TRACE(projection);
        for (const auto& p : points) {
            const QPointF at = layout.GetPointPosition(p.series, p.item, projection);
            ASSERT_FALSE(at.isNull());
            // Each projection has its own third of the picture.
            EXPECT_GE(at.x(), size.width() * projection / 3.0);
            EXPECT_LT(at.x(), size.width() * (projection + 1) / 3.0);
            EXPECT_EQ(image.pixel(at.toPoint()) & 0xFFFFFF, Rgb(p.colour) & 0xFFFFFF)
                << p.series << "/" << p.item << " at " << at.x() << "," << at.y();
        }
    }
    // X-Y and X-Z share the X axis: a point keeps its place across its third (up to the label widths).
    const double third = size.width() / 3.0;
    // Projection 0 is X-Y and projection 1 is X-Z, so both place X horizontally: track 1's first
    // point, X = 10, should sit about 400 px further right in the second third, within 40 px for
    // the difference in vertical-axis labels.
    EXPECT_NEAR(layout.GetPointPosition(0, 0, 0).x(), layout.GetPointPosition(0, 0, 1).x() - third, 40.0);
}

TEST_F(ChartPictureTest, ProjectionAxesCarryTheirDimensionsNameAndRange) {
    const auto chart = TracksChart();
    // The caller owns the returned charts and deletes them at the end of the test.
    std::vector<QChart*> charts = XChartPicture::BuildCharts(*chart);
    ASSERT_EQ(charts.size(), 3u);
    // fromUtf8 builds these titles from a two-byte sequence where TracksChart set its names with
    // one byte, so matching them also checks that the names are converted to QString text.
    const QString x = QString::fromUtf8("X (\xC2\xB5m)"), y = QString::fromUtf8("Y (\xC2\xB5m)"),
                  z = QString::fromUtf8("Z (\xC2\xB5m)");
    // The horizontal and vertical dimension of each projection, in the order X-Y, X-Z, Y-Z.
    const std::pair<QString, QString> expected[] = {{x, y}, {x, z}, {y, z}};
    const QString titles[] = {"Tracks (X-Y)", "Tracks (X-Z)", "Tracks (Y-Z)"};
    // Keyed by axis title: the first range seen for a dimension is stored, and every later
    // sighting must equal it.
    std::map<QString, std::pair<qreal, qreal>> rangeOf;
    for (std::size_t c = 0; c < charts.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(charts[c]->title(), titles[c]);
        for (const auto& [alignment, title] : {std::pair{Qt::AlignBottom, expected[c].first},
                                               std::pair{Qt::AlignLeft, expected[c].second}}) {
            // AlignBottom stands for the horizontal axis and AlignLeft for the vertical one.
            const auto axes = charts[c]->axes(alignment == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
            ASSERT_EQ(axes.size(), 1);
            // qobject_cast gives nullptr if the axis is of any other class.
            auto* axis = qobject_cast<QValueAxis*>(axes.front());
            ASSERT_NE(axis, nullptr);
            EXPECT_EQ(axis->titleText(), title);
            const std::pair<qreal, qreal> range{axis->min(), axis->max()};
            // The data lie inside the range, and a dimension has one range in every projection.
            auto [at, added] = rangeOf.emplace(title, range);
            if (!added) {
                EXPECT_EQ(at->second, range) << title.toStdString();
            }
        }
    }
    // Three titles: X, Y and Z, each seen twice across the projections.
    EXPECT_EQ(rangeOf.size(), 3u);
    // The data need X 10..75 and Y 120..260.
    EXPECT_LE(rangeOf[x].first, 10.0);
    EXPECT_GE(rangeOf[x].second, 75.0);
    EXPECT_LE(rangeOf[y].first, 120.0);
    EXPECT_GE(rangeOf[y].second, 260.0);
    // With the shared-scale property set, X and Y must still keep ranges of their own.
    EXPECT_NE(rangeOf[x], rangeOf[y]);
    for (QChart* c : charts) delete c;
}

TEST_F(ChartPictureTest, TicksAcrossZeroAreWholeMultiplesOfTheInterval) {
    auto chart = TracksChart();
    for (SInt32 d = 0; d < 3; ++d) {
        // The same range and interval on every dimension, so whichever axis is checked has these
        // values.
        chart->SetDimensionProperty(d, XDataChart::kPropertyMinimum, -0.8);
        chart->SetDimensionProperty(d, XDataChart::kPropertyMaximum, 0.6);
        chart->SetDimensionProperty(d, XDataChart::kPropertyMajorInterval, 0.2);
    }
    std::vector<QChart*> charts = XChartPicture::BuildCharts(*chart);
    ASSERT_FALSE(charts.empty());
    // An explicit major interval turns the vertical axis into a QCategoryAxis whose ticks are
    // named.
    auto* axis = qobject_cast<QCategoryAxis*>(charts.front()->axes(Qt::Vertical).front());
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->min(), -0.8);
    EXPECT_DOUBLE_EQ(axis->max(), 0.6);
    // One named tick per multiple of 0.2 from -0.8 to 0.6, zero written as "0".
    const QStringList labels = axis->categoriesLabels();
    // From -0.8 to 0.6 in steps of 0.2 there are 8 ticks: -0.8, -0.6, -0.4, -0.2, 0, 0.2, 0.4,
    // 0.6.
    ASSERT_EQ(labels.size(), 8);
    for (qsizetype k = 0; k < labels.size(); ++k) {
        bool number = false;
        EXPECT_NEAR(labels[k].toDouble(&number), -0.8 + 0.2 * double(k), 1e-12) << labels[k].toStdString();
        EXPECT_TRUE(number) << labels[k].toStdString();
    }
    // The fifth tick must read exactly "0"; adding 0.2 step by step can land slightly off zero,
    // which this text check would reject.
    EXPECT_EQ(labels[4], QStringLiteral("0"));
    for (QChart* c : charts) delete c;
}

TEST_F(ChartPictureTest, OnlyChartsOfThreeDimensionsOnOneScaleAreProjected) {
    const auto tracks = TracksChart(), ownScales = TracksChart(false), heading = TracksChart(),
               flat = TracksChart(), twoDimensions = TwoSeriesChart(true);
    // The horizontal axis shows item numbers instead of a dimension.
    heading->SetAxisDimension(0, XDataChart::kDimensionItemNumber);
    // The chart keeps three dimensions but shows only two of them.
    flat->SetAxisDimension(2, XDataChart::kDimensionNone);
    const struct {
        const char* name;
        const XDataChart& chart;
        bool projected;
    } cases[] = {{"track positions", *tracks, true},
                 {"three dimensions, own scales", *ownScales, false},
                 {"item numbers across", *heading, false},
                 {"no third axis", *flat, false},
                 {"two dimensions", *twoDimensions, false}};
    for (const auto& c : cases) {
        // Only the track chart, with three dimensions on the three axes and one shared scale,
        // counts as three-dimensional, and BuildCharts must agree: three projections for it, one
        // chart for every other case.
        EXPECT_EQ(XChartPicture::IsThreeDimensional(c.chart), c.projected) << c.name;
        std::vector<QChart*> charts = XChartPicture::BuildCharts(c.chart);
        EXPECT_EQ(charts.size(), c.projected ? 3u : 1u) << c.name;
        for (QChart* chart : charts) delete chart;
    }
}

TEST_F(ChartPictureTest, SvgParsesWithAGroupInEachSeriesColour) {
    const auto chart = TwoSeriesChart();
    const std::filesystem::path file = itsDir / "two.svg";
    ASSERT_EQ(Draw(*chart, file, "svg"), "");
    QFile svg(QString::fromStdString(file.string()));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    // Drawn shapes by the fill of the group they lie in.
    std::map<QString, int> shapesByFill;
    // A stack of open groups' fills; a group without a fill pushes an empty string, so pops stay
    // matched to pushes.
    std::vector<QString> fills;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Lowercased to match QColor::name, which writes #rrggbb in lower case.
            if (xml.name() == QLatin1String("g")) fills.push_back(xml.attributes().value("fill").toString().toLower());
            // Shapes outside every group are not counted.
            if ((xml.name() == QLatin1String("path") || xml.name() == QLatin1String("ellipse") ||
                 xml.name() == QLatin1String("circle")) &&
                !fills.empty())
                ++shapesByFill[fills.back()];
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g")) {
            fills.pop_back();
        }
    }
    // The whole file must parse; a reader error ends the loop early.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    for (XARGB32Colour colour : {kRed, kBlue, kGreen}) {
        // Each colour, including the one green item, must fill at least one group that holds a
        // shape.
        const QString name = QColor(Rgb(colour)).name();
        EXPECT_GT(shapesByFill[name], 0) << name.toStdString();
    }
}

TEST_F(ChartPictureTest, RefusedRequestsSayWhyAndWriteNothing) {
    const auto chart = TwoSeriesChart();
    // An unsupported format is refused with this exact text and leaves no file behind.
    EXPECT_EQ(Draw(*chart, itsDir / "x.gif", "gif"), "failed: pictures are png or svg, not gif");
    EXPECT_FALSE(std::filesystem::exists(itsDir / "x.gif"));
    // rfind with position 0 is a starts-with check, because the text goes on after this prefix.
    EXPECT_EQ(Draw(*chart, itsDir / "no-such-folder" / "x.png", "png").rfind("failed: cannot write", 0), 0u);
    // A zero width is refused before anything is drawn.
    EXPECT_EQ(Draw(*chart, itsDir / "x.png", "png", 0, 10), "failed: nothing to draw");
    // An empty chart still draws.
    const XDataChart empty("Empty");
    EXPECT_EQ(Draw(empty, itsDir / "empty.png", "png"), "");
}
