#pragma once
// A chart sample drawn with Qt Charts: the same chart the desktop's chart
// view shows, laid out at a given size and written as PNG or SVG.
//
// What is drawn: the x axis shows the dimension on the chart's axis 0 (or the
// item numbers), the y axis the one on axis 1; when axis 0 shows item numbers
// and axis 2 a dimension, the plot is axis 1 against axis 2 instead (heading
// charts: XY heading against (XY)Z heading). A chart whose three axes all
// show dimensions on one shared scale (track positions) is drawn as three
// projections side by side, X-Y, X-Z and Y-Z, each axis with its dimension's
// range in every projection. With a shared scale each series (a track) is
// also a path through its points.
// Every point takes its item's colour; a series' legend marker takes its first
// item's colour. Axes use the stored ranges and intervals; time axes are shown
// in the unit of their divider.
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

class QChart;
class QGraphicsScene;
class QRectF;
class XDataChart;

class XChartPicture {
public:
    XChartPicture(const XDataChart& chart, QSize size);
    ~XChartPicture();
    XChartPicture(const XChartPicture&) = delete;
    XChartPicture& operator=(const XChartPicture&) = delete;

    // New charts of the sample (the caller owns them), the chart view uses them
    // too: one, or the X-Y, X-Z and Y-Z projections of a three-dimensional chart.
    static std::vector<QChart*> BuildCharts(const XDataChart& chart);
    static bool IsThreeDimensional(const XDataChart& chart);
    // Places the charts side by side in equal parts of the area.
    static void LayOut(const std::vector<QChart*>& charts, const QRectF& area);
    // Starts Qt on the offscreen platform when no application is running yet.
    static void EnsureApplication();

    QImage ToImage() const;
    bool WritePng(const QString& path) const;
    bool WriteSvg(const QString& path) const;
    unsigned GetProjectionCount() const { return unsigned(itsCharts.size()); }
    // Where an item's point lies in the picture in one projection (for checks);
    // null when the item is not drawn.
    QPointF GetPointPosition(unsigned series, unsigned item, unsigned projection = 0) const;

private:
    QSize itsSize;
    std::unique_ptr<QGraphicsScene> itsScene;
    std::vector<QChart*> itsCharts;  // owned by the scene
    QString itsTitle;
};
