#pragma once
// A chart sample drawn with Qt Charts: the same chart the desktop's chart
// view shows, laid out at a given size and written as PNG or SVG.
//
// What is drawn: the x axis shows the dimension on the chart's axis 0 (or the
// item numbers), the y axis the one on axis 1; when axis 0 shows item numbers
// and axis 2 a dimension, the plot is axis 1 against axis 2 instead (heading
// charts: XY heading against (XY)Z heading). Three-dimensional position charts
// are drawn as their X-Y projection, each track as a path through its points.
// Every point takes its item's colour; a series' legend marker takes its first
// item's colour. Axes use the stored ranges and intervals; time axes are shown
// in the unit of their divider.
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>

class QChart;
class QGraphicsScene;
class XDataChart;

class XChartPicture {
public:
    XChartPicture(const XDataChart& chart, QSize size);
    ~XChartPicture();
    XChartPicture(const XChartPicture&) = delete;
    XChartPicture& operator=(const XChartPicture&) = delete;

    // A new chart of the sample (the caller owns it); the chart view uses it too.
    static QChart* BuildChart(const XDataChart& chart);
    // Starts Qt on the offscreen platform when no application is running yet.
    static void EnsureApplication();

    QImage ToImage() const;
    bool WritePng(const QString& path) const;
    bool WriteSvg(const QString& path) const;
    // Where an item's point lies in the picture (for checks); null when the item is not drawn.
    QPointF GetPointPosition(unsigned series, unsigned item) const;

private:
    QSize itsSize;
    std::unique_ptr<QGraphicsScene> itsScene;
    QChart* itsChart;  // owned by the scene
};
