// Chart pictures: each series' colour where its points are drawn, SVG that
// parses with one coloured group per series, and refused requests.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "XChartDrawEntry.h"
#include "XChartPicture.h"
#include "XDataChart.h"

extern "C" int CorvaneDrawChart(const XDataChart* chart, const char* path, const char* format, int width, int height,
                                char* message, std::size_t messageSize);

namespace {

const XARGB32Colour kRed(255, 230, 20, 20), kBlue(255, 20, 40, 220), kGreen(255, 20, 180, 60);

// Two series of a one-dimension chart; the second series' last item has its own colour.
std::unique_ptr<XDataChart> TwoSeriesChart(bool paths = false) {
    auto source = std::make_unique<XContainedChartDataSource>(2);
    source->SetDimensionName(0, "Volume");
    source->SetDimensionName(1, "Mean");
    const double values[2][3][2] = {{{1, 10}, {2, 40}, {3, 25}}, {{4, 60}, {6, 15}, {7, 72}}};
    for (UInt32 s = 0; s < 2; ++s) {
        source->AddSeries(3, s == 0 ? "Red" : "Blue");
        for (UInt32 i = 0; i < 3; ++i) {
            source->SetItemColour(s, i, s == 0 ? kRed : kBlue);
            for (UInt32 d = 0; d < 2; ++d) source->SetValue(s, i, d, values[s][i][d]);
        }
    }
    source->SetItemColour(1, 2, kGreen);
    auto chart = std::make_unique<XDataChart>("Two", std::move(source));
    chart->SetAxisDimension(0, 0);
    chart->SetAxisDimension(1, 1);
    chart->SetAxisDimension(2, XDataChart::kDimensionNone);
    if (paths) chart->SetDisplayProperty(XDataChart::kDisplaySharedScale, 1.0);
    return chart;
}

class ChartPictureTest : public testing::Test {
protected:
    void SetUp() override {
        itsDir = std::filesystem::temp_directory_path() / ("lm-chartdraw-" + std::to_string(getpid()));
        std::filesystem::create_directories(itsDir);
        XChartPicture::EnsureApplication();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // Draws through the library's entry, as the command line does; answers the message on failure.
    std::string Draw(const XDataChart& chart, const std::filesystem::path& path, const char* format, int w = 640,
                     int h = 480) {
        char message[256] = {};
        return CorvaneDrawChart(&chart, path.c_str(), format, w, h, message, sizeof message) == 0
                   ? std::string()
                   : std::string("failed: ") + message;
    }

    std::filesystem::path itsDir;
};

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
        const XChartPicture layout(*chart, QSize(640, 480));
        const struct {
            unsigned series, item;
            XARGB32Colour colour;
        } points[] = {{0, 0, kRed}, {0, 2, kRed}, {1, 0, kBlue}, {1, 2, kGreen}};
        for (const auto& p : points) {
            const QPointF at = layout.GetPointPosition(p.series, p.item);
            ASSERT_FALSE(at.isNull());
            EXPECT_EQ(image.pixel(at.toPoint()) & 0xFFFFFF, Rgb(p.colour) & 0xFFFFFF)
                << p.series << "/" << p.item << " at " << at.x() << "," << at.y();
        }
        // Points of different series lie apart, and the background between them is not a series colour.
        EXPECT_NE(layout.GetPointPosition(0, 0), layout.GetPointPosition(1, 0));
        EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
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
    std::vector<QString> fills;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("g")) fills.push_back(xml.attributes().value("fill").toString().toLower());
            if ((xml.name() == QLatin1String("path") || xml.name() == QLatin1String("ellipse") ||
                 xml.name() == QLatin1String("circle")) &&
                !fills.empty())
                ++shapesByFill[fills.back()];
        } else if (xml.isEndElement() && xml.name() == QLatin1String("g")) {
            fills.pop_back();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    for (XARGB32Colour colour : {kRed, kBlue, kGreen}) {
        const QString name = QColor(Rgb(colour)).name();
        EXPECT_GT(shapesByFill[name], 0) << name.toStdString();
    }
}

TEST_F(ChartPictureTest, RefusedRequestsSayWhyAndWriteNothing) {
    const auto chart = TwoSeriesChart();
    EXPECT_EQ(Draw(*chart, itsDir / "x.gif", "gif"), "failed: pictures are png or svg, not gif");
    EXPECT_FALSE(std::filesystem::exists(itsDir / "x.gif"));
    EXPECT_EQ(Draw(*chart, itsDir / "no-such-folder" / "x.png", "png").rfind("failed: cannot write", 0), 0u);
    EXPECT_EQ(Draw(*chart, itsDir / "x.png", "png", 0, 10), "failed: nothing to draw");
    // An empty chart still draws.
    const XDataChart empty("Empty");
    EXPECT_EQ(Draw(empty, itsDir / "empty.png", "png"), "");
}
