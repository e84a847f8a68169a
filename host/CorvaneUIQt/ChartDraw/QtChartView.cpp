#include "QtChartView.h"

#include <QScatterSeries>
#include <QToolTip>
#include <QtCharts/QChart>

#include "XChartPicture.h"
#include "XDBGetSample.h"
#include "XDataChart.h"

QtChartView::QtChartView(UInt32 chartID, QWidget* parent) : QChartView(parent), itsChartID(chartID) {
    setRenderHint(QPainter::Antialiasing);
    Reload();
}

void QtChartView::Reload() {
    XDBGetSample<XDataChart> sample(itsChartID);
    QChart* chart = XChartPicture::BuildChart(*sample);
    // The item names of each drawn series, for the hover text.
    const XContainedChartDataSource& source = sample->GetDataSource();
    UInt32 series = 0;
    for (QAbstractSeries* drawn : chart->series()) {
        auto* points = qobject_cast<QScatterSeries*>(drawn);
        if (!points) continue;
        QStringList names;
        for (UInt32 i = 0; i < source.GetItemCount(series); ++i)
            names << QString::fromStdString(source.GetItemName(series, i).ToUTF8());
        const QString seriesName = points->name();
        QObject::connect(points, &QScatterSeries::hovered, this, [this, points, names, seriesName](QPointF at, bool state) {
            if (!state) return QToolTip::hideText();
            for (int i = 0; i < points->count() && i < names.size(); ++i)
                if (points->at(i) == at) {
                    QToolTip::showText(QCursor::pos(), seriesName.isEmpty() ? names[i] : seriesName + ": " + names[i], this);
                    return;
                }
        });
        ++series;
    }
    QChart* old = this->chart();
    setChart(chart);
    delete old;
}
