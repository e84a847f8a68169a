/*
 * Turns a chart sample into Qt Charts. BuildCharts picks one plot or three projections, and
 * BuildProjection builds each of them with axes from MakeAxis and values from Value. LayOut then
 * gives each chart an equal column. XChartPicture places these charts in a scene of fixed size and
 * renders that scene to an image or an SVG file. CorvaneDrawChart does the same for C callers
 * after EnsureApplication has started Qt without a display. Values and axis bounds are kept in the
 * sample's stored units and are divided by each dimension's divider before drawing.
 */
#include "XChartPicture.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <QtCharts/QChart>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "XChartDrawEntry.h"
#include "XDataChart.h"
#include "XTime.h"

namespace {

constexpr qreal kMarkerSize = 9.0;
constexpr UInt32 kMaxLegendSeries = 24;

// Qt's own notes (a missing runtime folder and the like) are not for the
// command line's users; failures are reported through return values.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Only critical and fatal text reaches stderr; warnings, debug and info messages are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QString Text(const XString& text) { return QString::fromStdString(text.ToUTF8()); }

// Alpha is dropped, so every drawn colour is opaque.
QColor Colour(XARGB32Colour colour) { return QColor(colour.GetRed(), colour.GetGreen(), colour.GetBlue()); }

// The unit a time divider stands for.
QString TimeUnit(double divider) {
    // Picks the largest unit the divider reaches: a divider of 90 minutes gives "h", and one below
    // a millisecond gives microseconds.
    if (divider >= XTime::kOneDay) return "d";
    if (divider >= XTime::kOneHour) return "h";
    if (divider >= XTime::kOneMinute) return "min";
    if (divider >= XTime::kOneSecond) return "s";
    if (divider >= XTime::kOneMillisecond) return "ms";
    return QString::fromUtf8("\xC2\xB5s");
}

// The two dimensions plotted against each other (x, y), as the header tells.
std::pair<SInt32, SInt32> PlottedDimensions(const XDataChart& chart) {
    const SInt32 a0 = chart.GetAxisDimension(0), a1 = chart.GetAxisDimension(1), a2 = chart.GetAxisDimension(2);
    // Example: axes (item number, 3, 5) plot dimension 3 across and 5 up; axes (4, below zero,
    // any) plot item numbers across and 4 up; any other case plots axis 0 against axis 1.
    if (a0 == XDataChart::kDimensionItemNumber && a1 >= 0 && a2 >= 0) return {a1, a2};
    if (a1 < 0 && a0 >= 0) return {XDataChart::kDimensionItemNumber, a0};
    return {a0, a1};
}

double Scale(const XDataChart& chart, SInt32 dimension) {
    // Dimensions below zero, such as item numbers, have no divider and are drawn unscaled.
    return dimension >= 0 ? chart.GetDimensionDivider(dimension) : 1.0;
}

double Value(const XContainedChartDataSource& source, const XDataChart& chart, SInt32 dimension, UInt32 series,
             UInt32 item) {
    // Items are numbered from 1 on the axis, so item 0 is drawn at 1; any other negative dimension
    // draws at 0.
    if (dimension == XDataChart::kDimensionItemNumber) return item + 1.0;
    if (dimension < 0) return 0.0;
    return source.GetValue(series, item, UInt32(dimension)) / Scale(chart, dimension);
}

// Qt reaches dynamic ticks by adding the interval again and again, so a
// decimal interval can put "-5.55112e-17" where 0 belongs: an axis across zero
// names its ticks itself, each a whole multiple of the interval.
QValueAxis* MakeNamedTicksAxis(double low, double high, double major) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The first category starts one interval below low, so every appended tick lies above the axis
    // start.
    axis->setStartValue(low - major);
    // The 1e-9 tolerances keep bounds that are whole multiples up to rounding. With low -0.3, high
    // 0.3 and interval 0.1, k runs from -3 to 3 and gives ticks from -0.3 through 0.3.
    for (double k = std::ceil(low / major - 1e-9); k * major <= high + major * 1e-9; ++k) {
        const double tick = k == 0.0 ? 0.0 : k * major;
        axis->append(QString::number(tick, 'g', 6), tick);
    }
    return axis;
}

QValueAxis* MakeAxis(const XDataChart& chart, SInt32 dimension) {
    const XContainedChartDataSource& source = chart.GetDataSource();
    // Dimensions below zero (item numbers) are titled "Item"; time dimensions also get their unit.
    QString title = "Item";
    if (dimension >= 0) {
        title = Text(source.GetDimensionName(UInt32(dimension)));
        if (source.GetDimensionType(UInt32(dimension)) == XContainedChartDataSource::kTypeTime)
            title += " (" + TimeUnit(chart.GetDimensionDivider(dimension)) + ")";
    }
    XChartAxis range = chart.GetDimensionAxis(dimension);
    range.Round();
    const double scale = Scale(chart, dimension);
    // The rounded automatic range is only a fallback: the dimension's stored minimum, maximum and
    // intervals win when set.
    double low = chart.GetDimensionProperty(dimension, XDataChart::kPropertyMinimum).value_or(range.GetMinimum());
    double high = chart.GetDimensionProperty(dimension, XDataChart::kPropertyMaximum).value_or(range.GetMaximum());
    double major =
        chart.GetDimensionProperty(dimension, XDataChart::kPropertyMajorInterval).value_or(range.GetMajorInterval());
    double minor =
        chart.GetDimensionProperty(dimension, XDataChart::kPropertyMinorInterval).value_or(range.GetMinorInterval());
    // An empty or inverted range becomes one stored unit wide above low.
    if (!(high > low)) high = low + 1.0;
    // Ticks at the major interval when it gives a readable number of them.
    const bool ticks = major > 0.0 && (high - low) / major <= 50.0;
    // Named ticks are used only when the range crosses zero; other axes are plain value axes.
    QValueAxis* axis = ticks && low < 0.0 && high > 0.0 ? MakeNamedTicksAxis(low / scale, high / scale, major / scale)
                                                         : new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(low / scale, high / scale);
    // A category axis already places its labels, so only a plain value axis gets dynamic ticks.
    if (ticks && !qobject_cast<QCategoryAxis*>(axis)) {
        axis->setTickType(QValueAxis::TicksDynamic);
        // Ticks fall on whole multiples of the interval.
        axis->setTickAnchor(std::ceil(low / major - 1e-9) * major / scale);
        axis->setTickInterval(major / scale);
        // Minor ticks split each major interval by the rounded ratio: interval 10 with minor
        // interval 2 gives 4 minor ticks, and no more than 9 are set.
        if (minor > 0.0 && minor < major) axis->setMinorTickCount(std::min(9, int(std::lround(major / minor)) - 1));
    }
    axis->setLabelFormat("%g");
    return axis;
}

}  // namespace

void XChartPicture::EnsureApplication() {
    // Does nothing when a Qt application already runs, so that application and its message handler
    // are kept.
    if (QCoreApplication::instance()) return;
    // Pictures need no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietMessages);
    // Static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "legacy-measurements";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt must not be torn down while a caller may draw again.
    new QApplication(argc, argv);
}

namespace {

// A chart of every series with xDimension across and yDimension up.
QChart* BuildProjection(const XDataChart& chart, SInt32 xDimension, SInt32 yDimension, const QString& title) {
    auto* qchart = new QChart;
    qchart->setTitle(title);
    const XContainedChartDataSource& source = chart.GetDataSource();
    // A legend of many series would crowd out the plot.
    qchart->legend()->setVisible(source.GetSeriesCount() <= kMaxLegendSeries);
    qchart->legend()->setAlignment(Qt::AlignBottom);
    QValueAxis* xAxis = MakeAxis(chart, xDimension);
    QValueAxis* yAxis = MakeAxis(chart, yDimension);
    qchart->addAxis(xAxis, Qt::AlignBottom);
    qchart->addAxis(yAxis, Qt::AlignLeft);
    // With a shared scale, every series of two or more items also gets a line through its points
    // in item order.
    const bool paths = chart.GetDisplayProperty(XDataChart::kDisplaySharedScale).value_or(0.0) != 0.0;

    for (UInt32 s = 0; s < source.GetSeriesCount(); ++s) {
        const UInt32 items = source.GetItemCount(s);
        // A series takes its first item's colour; a series without items falls back to gray.
        const QColor seriesColour = items ? Colour(source.GetItemColour(s, 0)) : QColor(Qt::gray);
        if (paths && items > 1) {
            auto* path = new QLineSeries;
            path->setColor(seriesColour);
            for (UInt32 i = 0; i < items; ++i)
                path->append(Value(source, chart, xDimension, s, i), Value(source, chart, yDimension, s, i));
            qchart->addSeries(path);
            path->attachAxis(xAxis);
            path->attachAxis(yAxis);
            // Hides the path's legend marker, so each series shows one marker, the one of its
            // points.
            qchart->legend()->markers(path).front()->setVisible(false);
        }
        auto* points = new QScatterSeries;
        points->setName(Text(source.GetSeriesName(s)));
        points->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        points->setMarkerSize(kMarkerSize);
        points->setColor(seriesColour);
        points->setBorderColor(seriesColour);
        for (UInt32 i = 0; i < items; ++i)
            points->append(Value(source, chart, xDimension, s, i), Value(source, chart, yDimension, s, i));
        qchart->addSeries(points);
        points->attachAxis(xAxis);
        points->attachAxis(yAxis);
        // Only items whose colour differs from the first item's get their own point configuration;
        // the rest keep the series colour.
        for (UInt32 i = 0; i < items; ++i) {
            const QColor colour = Colour(source.GetItemColour(s, i));
            if (colour != seriesColour)
                points->setPointConfiguration(int(i), QXYSeries::PointConfiguration::Color, colour);
        }
    }
    return qchart;
}

// A dimension's name without its unit ("X (um)" gives "X"), for projection titles.
QString ShortName(const XDataChart& chart, SInt32 dimension) {
    const QString name = Text(chart.GetDataSource().GetDimensionName(UInt32(dimension)));
    const qsizetype unit = name.indexOf(" (");
    // unit > 0 keeps a name that starts with " (" whole, since cutting there would leave it empty.
    return unit > 0 ? name.left(unit) : name;
}

}  // namespace

std::vector<QChart*> XChartPicture::BuildCharts(const XDataChart& chart) {
    const QString name = Text(chart.GetName());
    // A chart that is not three-dimensional gives exactly one chart, titled with the chart's name.
    if (!IsThreeDimensional(chart)) {
        const auto [xDimension, yDimension] = PlottedDimensions(chart);
        return {BuildProjection(chart, xDimension, yDimension, name)};
    }
    const SInt32 axes[3] = {chart.GetAxisDimension(0), chart.GetAxisDimension(1), chart.GetAxisDimension(2)};
    // X-Y, X-Z and Y-Z: each axis keeps its dimension's range in every projection.
    const std::pair<int, int> planes[3] = {{0, 1}, {0, 2}, {1, 2}};
    std::vector<QChart*> charts;
    for (const auto& [across, up] : planes) {
        // Titles read "Name (X-Y)", or just "X-Y" for an unnamed chart, built from the dimension
        // names without their units.
        const QString plane = ShortName(chart, axes[across]) + "-" + ShortName(chart, axes[up]);
        charts.push_back(
            BuildProjection(chart, axes[across], axes[up], name.isEmpty() ? plane : name + " (" + plane + ")"));
    }
    return charts;
}

bool XChartPicture::IsThreeDimensional(const XDataChart& chart) {
    // Only a space of one shared scale (track positions); other charts plot their first two axes.
    if (chart.GetDisplayProperty(XDataChart::kDisplaySharedScale).value_or(0.0) == 0.0) return false;
    const UInt32 dimensions = chart.GetDataSource().GetDimensionCount();
    for (UInt32 axis = 0; axis < XDataChart::kAxisCount; ++axis) {
        const SInt32 dimension = chart.GetAxisDimension(axis);
        if (dimension < 0 || UInt32(dimension) >= dimensions) return false;
    }
    return true;
}

void XChartPicture::LayOut(const std::vector<QChart*>& charts, const QRectF& area) {
    if (charts.empty()) return;
    // Example: an area 900 wide with three charts gives columns 300 wide starting at 0, 300 and
    // 600, each of full height.
    const qreal width = area.width() / qreal(charts.size());
    for (std::size_t i = 0; i < charts.size(); ++i)
        charts[i]->setGeometry(QRectF(area.left() + width * qreal(i), area.top(), width, area.height()));
}

XChartPicture::XChartPicture(const XDataChart& chart, QSize size)
    : itsSize(size), itsScene(std::make_unique<QGraphicsScene>()), itsCharts(BuildCharts(chart)),
      itsTitle(Text(chart.GetName())) {
    for (QChart* qchart : itsCharts) itsScene->addItem(qchart);
    itsScene->setSceneRect(0, 0, size.width(), size.height());
    LayOut(itsCharts, QRectF(0, 0, size.width(), size.height()));
    // Lays the charts out at their final size before any render or point-position query uses them.
    for (QChart* qchart : itsCharts) qchart->layout()->activate();
    QCoreApplication::processEvents();
}

XChartPicture::~XChartPicture() = default;

QImage XChartPicture::ToImage() const {
    QImage image(itsSize, QImage::Format_ARGB32);
    // A new ARGB32 image has undefined pixels, so it is filled white first; matching source and
    // target rectangles render the scene at 1:1.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    itsScene->render(&painter, QRectF(QPointF(0, 0), itsSize), QRectF(QPointF(0, 0), itsSize));
    return image;
}

bool XChartPicture::WritePng(const QString& path) const { return ToImage().save(path, "PNG"); }

bool XChartPicture::WriteSvg(const QString& path) const {
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(itsSize);
    generator.setViewBox(QRect(QPoint(0, 0), itsSize));
    generator.setTitle(itsTitle);
    QPainter painter;
    // A painter that cannot begin on the generator yields false without drawing; end reports
    // whether painting finished.
    if (!painter.begin(&generator)) return false;
    itsScene->render(&painter, QRectF(QPointF(0, 0), itsSize), QRectF(QPointF(0, 0), itsSize));
    return painter.end();
}

QPointF XChartPicture::GetPointPosition(unsigned series, unsigned item, unsigned projection) const {
    // An out-of-range projection, series or item returns QPointF(), the origin.
    if (projection >= itsCharts.size()) return {};
    QChart* qchart = itsCharts[projection];
    unsigned found = 0;
    for (QAbstractSeries* candidate : qchart->series()) {
        auto* points = qobject_cast<QScatterSeries*>(candidate);
        if (!points) continue;
        // Counts point series only, so the path lines of a shared scale are skipped: series 1 is
        // the second point series.
        if (found++ != series) continue;
        if (item >= unsigned(points->count())) return {};
        // mapToPosition gives the point in the chart's coordinates, and mapToScene turns it into
        // picture pixels.
        return qchart->mapToScene(qchart->mapToPosition(points->at(int(item)), points));
    }
    return {};
}

extern "C" int CorvaneDrawChart(const XDataChart* chart, const char* path, const char* format, int width, int height,
                                char* message, std::size_t messageSize) {
    // Copies at most messageSize - 1 bytes and ends the buffer with a null; a null buffer or a
    // zero size is left untouched. Every failure returns 1.
    auto fail = [&](const std::string& text) {
        if (message && messageSize) {
            std::strncpy(message, text.c_str(), messageSize - 1);
            message[messageSize - 1] = '\0';
        }
        return 1;
    };
    // Arguments are checked before Qt is started, so bad input never creates the application.
    if (!chart || !path || !format || width <= 0 || height <= 0) return fail("nothing to draw");
    const std::string kind = format;
    // The format is compared as given, so only lowercase "png" and "svg" pass.
    if (kind != "png" && kind != "svg") return fail("pictures are png or svg, not " + kind);
    try {
        XChartPicture::EnsureApplication();
        const XChartPicture picture(*chart, QSize(width, height));
        const QString file = QString::fromUtf8(path);
        if (!(kind == "png" ? picture.WritePng(file) : picture.WriteSvg(file)))
            return fail(std::string("cannot write ") + path);
    } catch (const std::exception& e) {
        // The text of a std::exception becomes the failure message; 0 is returned only once the
        // file was written.
        return fail(e.what());
    }
    return 0;
}
