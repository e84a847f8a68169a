#pragma once
// The window of a chart view: the chart sample drawn with Qt Charts (as
// XChartPicture draws it), each point's item name shown on hover. It reads
// the sample again when the view reports a change.
#include <QtCharts/QChartView>

#include "XTypes.h"

class XDataChart;

class QtChartView : public QChartView {
public:
    QtChartView(UInt32 chartID, QWidget* parent);

    UInt32 GetChartID() const { return itsChartID; }
    // Reads the chart sample and draws it anew.
    void Reload();

private:
    UInt32 itsChartID;
};
