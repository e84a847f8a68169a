/*
 * Shows one chart sample in a graphics view. Reload reads the sample, lets XChartPicture build the
 * charts, puts them into the view's own scene and hooks hover tooltips onto their point series.
 * LayOut splits the viewport among the charts on every reload and resize. The scene owns the
 * charts, so clearing it on reload drops the previous ones.
 */
#include "QtChartView.h"

#include <QGraphicsScene>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QToolTip>
#include <QtCharts/QChart>

#include "XChartPicture.h"
#include "XDBGetSample.h"
#include "XDataChart.h"

QtChartView::QtChartView(UInt32 chartID, QWidget* parent)
    : QGraphicsView(parent), itsChartID(chartID), itsScene(std::make_unique<QGraphicsScene>()) {
    setScene(itsScene.get());
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Window);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    Reload();
}

// Takes the scene out of the view before the itsScene member deletes it during destruction.
QtChartView::~QtChartView() { setScene(nullptr); }

void QtChartView::Reload() {
    XDBGetSample<XDataChart> sample(itsChartID);
    // The item names of each series, for the hover text.
    const XContainedChartDataSource& source = sample->GetDataSource();
    // names and seriesNames are indexed by series number, in the same order in which each
    // projection adds its point series.
    QList<QStringList> names;
    QStringList seriesNames;
    for (UInt32 s = 0; s < source.GetSeriesCount(); ++s) {
        QStringList items;
        for (UInt32 i = 0; i < source.GetItemCount(s); ++i)
            items << QString::fromStdString(source.GetItemName(s, i).ToUTF8());
        names << items;
        seriesNames << QString::fromStdString(source.GetSeriesName(s).ToUTF8());
    }
    std::vector<QChart*> charts = XChartPicture::BuildCharts(*sample);
    // Deletes the charts of the previous reload; itsCharts takes the new ones right after.
    itsScene->clear();
    itsCharts = std::move(charts);
    for (QChart* chart : itsCharts) {
        itsScene->addItem(chart);
        ShowItemNames(*chart, names, seriesNames);
    }
    LayOut();
}

void QtChartView::ShowItemNames(QChart& chart, const QList<QStringList>& names, const QStringList& seriesNames) {
    // Counts point series only, so the line series of a path leave the n-th point series paired
    // with series n's names.
    qsizetype series = 0;
    for (QAbstractSeries* drawn : chart.series()) {
        auto* points = qobject_cast<QScatterSeries*>(drawn);
        if (!points || series >= names.size()) continue;
        const QStringList items = names[series];
        const QString seriesName = seriesNames[series++];
        QObject::connect(points, &QScatterSeries::hovered, this, [this, points, items, seriesName](QPointF at, bool state) {
            if (!state) return QToolTip::hideText();
            for (int i = 0; i < points->count() && i < items.size(); ++i)
                if (points->at(i) == at) {
                    QToolTip::showText(QCursor::pos(), seriesName.isEmpty() ? items[i] : seriesName + ": " + items[i], this);
                    return;
                }
        });
    }
}

void QtChartView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    LayOut();
}

void QtChartView::LayOut() {
    const QRectF area(QPointF(0, 0), viewport()->size());
    itsScene->setSceneRect(area);
    XChartPicture::LayOut(itsCharts, area);
}
