#pragma once
// The window of a chart view: the chart sample drawn with Qt Charts (as
// XChartPicture draws it: one chart, or three projections side by side),
// each point's item name shown on hover. It reads the sample again when the
// view reports a change.
#include <QGraphicsView>
#include <memory>
#include <vector>

#include "XTypes.h"

class QChart;
class QGraphicsScene;

class QtChartView : public QGraphicsView {
public:
    QtChartView(UInt32 chartID, QWidget* parent);
    ~QtChartView() override;

    UInt32 GetChartID() const { return itsChartID; }
    // The drawn charts, left to right.
    const std::vector<QChart*>& GetCharts() const { return itsCharts; }
    // Reads the chart sample and draws it anew.
    void Reload();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowItemNames(QChart& chart, const QList<QStringList>& names, const QStringList& seriesNames);
    void LayOut();

    UInt32 itsChartID;
    std::unique_ptr<QGraphicsScene> itsScene;
    std::vector<QChart*> itsCharts;  // owned by the scene
};
