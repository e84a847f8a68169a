// Chart samples in the desktop: the chart view, and a new chart opened from
// the library view as chart extraction does.
#include <QScatterSeries>
#include <QTabWidget>
#include <QtCharts/QChart>

#include "DesktopFixture.h"
#include "QtChartView.h"
#include "XChartDesktop.h"
#include "XChartView.h"
#include "XDataChart.h"
#include "XLibraryView.h"

using namespace desktop_test;

namespace {

UInt32 AddChart(UInt32 parent, UInt32 seriesCount) {
    auto source = std::make_unique<XContainedChartDataSource>(1);
    source->SetDimensionName(0, "Volume");
    for (UInt32 s = 0; s < seriesCount; ++s) {
        source->AddSeries(2, XString("Series " + std::to_string(s)));
        source->SetValue(s, 1, 0, 5.0 + s);
    }
    return XSampleDB::GetDB().AddSample(std::make_unique<XDataChart>("Chart", std::move(source)), parent, -1,
                                        XSampleDB::kChildTypeNormal);
}

}  // namespace

TEST_F(DesktopTest, ChartSamplesOpenInAChartViewAndNewChartsAreShown) {
    AddSession("Cells", 2);
    OpenView();
    InstallChartDesktop(*itsWindow);
    const UInt32 chart = AddChart(itsImage, 3);
    XView* view = itsWindow->OpenSample(chart);
    ASSERT_NE(dynamic_cast<XChartView*>(view), nullptr);
    auto* widget = dynamic_cast<QtChartView*>(itsWindow->GetActiveViewWidget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetChartID(), chart);
    ASSERT_EQ(widget->GetCharts().size(), 1u);
    int scatter = 0;
    for (QAbstractSeries* series : widget->GetCharts().front()->series())
        scatter += qobject_cast<QScatterSeries*>(series) != nullptr;
    EXPECT_EQ(scatter, 3);
    // The tab is titled with the chart's name, also after the library panel is rebuilt.
    QTabWidget* tabs = itsWindow->GetTabs();
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Chart"));
    itsWindow->RefreshLibrary();
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Chart"));

    // Chart extraction shows its chart through the library view: a new tab.
    const UInt32 second = AddChart(itsImage, 1);
    ASSERT_NE(XLibraryView::GetLibraryView(), nullptr);
    XLibraryView::GetLibraryView()->SelectAndShowSample(second, true);
    auto* shown = dynamic_cast<QtChartView*>(itsWindow->GetActiveViewWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetChartID(), second);
    RemoveChartDesktop();
}
