/*
 * Hooks charts into the desktop window. InstallChartDesktop registers the chart view strategy and
 * a widget factory for chart views, adds File > Export Chart, and swaps in a library view that
 * also refreshes the library panel and opens the new sample. RemoveChartDesktop puts the earlier
 * library view back, and does nothing if Install never ran.
 */
#include "XChartDesktop.h"

#include <QFileDialog>
#include <QMessageBox>
#include <memory>

#include "QtChartView.h"
#include "QtFailureReport.h"
#include "QtMainWindow.h"
#include "QtViewWidgets.h"
#include "XChartExport.h"
#include "XChartPicture.h"
#include "XChartView.h"
#include "XDBGetSample.h"
#include "XDataChart.h"
#include "XFileWriting.h"
#include "XLibraryView.h"
#include "XViewManager.h"

namespace {

// Selects a new sample in the library panel and opens it in a tab.
class DesktopLibraryView : public XLibraryView {
public:
    explicit DesktopLibraryView(QtMainWindow& window) : itsWindow(window) {}
    void SelectAndShowSample(UInt32 sampleID, bool show) override {
        XLibraryView::SelectAndShowSample(sampleID, show);
        itsWindow.RefreshLibrary();
        if (show) itsWindow.OpenSample(sampleID);
    }

private:
    QtMainWindow& itsWindow;
};

std::unique_ptr<DesktopLibraryView> gLibraryView;
XLibraryView* gPreviousLibraryView = nullptr;

void ExportChart(QtMainWindow& window) {
    // Only a chart tab can be exported; any other active widget gets a message instead.
    auto* view = dynamic_cast<QtChartView*>(window.GetActiveViewWidget());
    if (!view) {
        QMessageBox::information(&window, QStringLiteral("Export Chart"), QStringLiteral("Show a chart first."));
        return;
    }
    QString filter;
    const QString path = QFileDialog::getSaveFileName(
        &window, QStringLiteral("Export Chart"), QString(),
        QStringLiteral("PNG picture (*.png);;SVG picture (*.svg);;Comma Delimited data (*.csv)"), &filter);
    if (path.isEmpty()) return;
    QtFailureReport::Guard(&window, [&] {
        XDBGetSample<XDataChart> chart(view->GetChartID());
        const std::filesystem::path file = path.toStdString();
        // The filter chosen in the dialog, not the file's extension, picks the format. The CSV
        // branch writes the chart's data and returns before any picture is drawn.
        if (filter.startsWith(QLatin1String("Comma"))) {
            WriteFileAtomically(file, {}, ChartToCsv(*chart));
            return;
        }
        // The picture takes the tab's size, widened to at least 400 x 300; e.g. a 320 x 500 tab
        // gives 400 x 500.
        const XChartPicture picture(*chart, view->size().expandedTo(QSize(400, 300)));
        const bool written = filter.startsWith(QLatin1String("SVG")) ? picture.WriteSvg(path) : picture.WritePng(path);
        if (!written) throw XException(kErrFile, XString::FromUTF8("cannot write " + file.string()));
    });
}

}  // namespace

void InstallChartDesktop(QtMainWindow& window) {
    XViewManager::GetManager().AddViewStrategy(std::make_unique<XChartViewStrategy>());
    QtViewWidgets::Register([](XView& view, QWidget* parent) -> QWidget* {
        if (!dynamic_cast<XChartView*>(&view)) return nullptr;
        return new QtChartView(view.GetSampleID(), parent);
    });
    window.AddFileCommand(QStringLiteral("Export C&hart..."), [&window] { ExportChart(window); });
    // The library view in place before is kept so that RemoveChartDesktop can restore it.
    gPreviousLibraryView = XLibraryView::GetLibraryView();
    gLibraryView = std::make_unique<DesktopLibraryView>(window);
    XLibraryView::SetLibraryView(gLibraryView.get());
}

void RemoveChartDesktop() {
    if (!gLibraryView) return;
    XLibraryView::SetLibraryView(gPreviousLibraryView);
    gLibraryView.reset();
}
