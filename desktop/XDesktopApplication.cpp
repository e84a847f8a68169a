#include "XDesktopApplication.h"

#include <QApplication>
#include <QStatusBar>
#include <QTabWidget>
#include <cmath>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "QtImageViewWidget.h"
#include "QtServices.h"
#include "XChartDesktop.h"
#include "QtTableWidget.h"
#include "XImageSample.h"
#include "XImageView.h"
#include "XLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XViewManager.h"
#include "QtText.h"
#include "XDesktopTasks.h"
#include "WMeasurementsView.h"
#include "XAppVersion.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XSampleDB.h"
#include "XSessionResolver.h"

XDesktopApplication::XDesktopApplication(const std::filesystem::path& library, Options options) {
    XAppVersion::SetHasUI(true);
    itsHost.Start();
    XSampleDB::OpenDefault(library);
    QtServices::Install();
    if (options.itsTrackModule) itsTrackModule = std::make_unique<StSignedInModule>(kTrackModuleSignature, "Tracks");
    if (options.itsChartModule) itsChartModule = std::make_unique<StSignedInModule>(kChartModuleSignature, "Charts");
    itsWindow = std::make_unique<QtMainWindow>();
    XDesktopTasks::Install(*itsWindow);
    InstallChartDesktop(*itsWindow);
    QtImageViewWidget::RegisterFactory();
    QtImageViewWidget::SetVoxelClickHandler(
        [this](XImageView& view, const X3DPoint& voxel, bool add) { SelectObjectAt(*itsWindow, view, voxel, add); });
    QtTableWidget::SetRowDoubleClickHandler(
        [this](WHeaderTableWnd& table, SInt32 row) { GoToObject(*itsWindow, table, row); });
    itsWindow->AddFileCommand(QStringLiteral("Open &Image View"), [this] {
        UInt32 id = itsWindow->GetCurrentLibrarySample();
        if (id && !XSampleDB::GetDB().GetSampleVersion(id).IsA(XImageSample::kVersion))
            id = XDataMeasurementSession::GetImageOf(id);
        if (!id || !OpenImageView(id)) itsWindow->Log(QStringLiteral("Choose an image sample or a session in the library."));
    });
}

XDesktopApplication::~XDesktopApplication() {
    RemoveChartDesktop();
    QtImageViewWidget::SetVoxelClickHandler(nullptr);
    QtTableWidget::SetRowDoubleClickHandler(nullptr);
    itsWindow.reset();  // views and their windows go before the library and the module
    itsChartModule.reset();
    itsTrackModule.reset();
    itsHost.Stop();
}

std::optional<XDesktopApplication::Table> XDesktopApplication::ParseTable(const std::string& text) {
    if (text == "objects") return Table::kObjects;
    if (text == "track") return Table::kTrack;
    if (text == "summary") return Table::kSummary;
    return std::nullopt;
}

void XDesktopApplication::ShowSample(const std::string& nameOrID) {
    XSampleDB& db = XSampleDB::GetDB();
    UInt32 id = 0;
    try {
        id = ResolveImageSample(db, nameOrID);
    } catch (const XException&) {
        try {
            id = XDataMeasurementSession::GetImageOf(ResolveSession(db, nameOrID));
        } catch (const XException&) {
            id = ResolveChart(db, nameOrID);
        }
    }
    if (!itsWindow->OpenSample(id))
        throw XException(kErrBadArgument, XString::FromUTF8("no view can show " + nameOrID));
}

WMeasurementsView& XDesktopApplication::ShowSession(const std::string& nameOrID, Table table) {
    XSampleDB& db = XSampleDB::GetDB();
    const UInt32 session = ResolveSession(db, nameOrID);
    const UInt32 image = XDataMeasurementSession::GetImageOf(session);
    auto* view = dynamic_cast<WMeasurementsView*>(itsWindow->OpenSample(image));
    if (!view) throw XException(kErrBadArgument, XString::FromUTF8("no measurements view can show " + nameOrID));
    view->SelectSessionByID(session);
    const UInt32 command = table == Table::kTrack ? kCmdShowTrack : table == Table::kSummary ? kCmdShowSummary : kCmdShowObjects;
    if (!view->DoCommand(command))
        throw XException(kErrBadArgument, XString::FromUTF8("the " + std::string(table == Table::kTrack ? "track" : "summary") +
                                                            " table cannot be shown for " + nameOrID));
    itsWindow->RefreshLibrary();
    itsWindow->UpdateActions();
    return *view;
}

bool XDesktopApplication::Screenshot(const std::filesystem::path& file, QSize size, const QString& openMenu) {
    QtMainWindow& window = *itsWindow;
    window.resize(size);
    window.show();
    QApplication::processEvents();
    QPixmap shot = window.grab();
    if (!openMenu.isEmpty()) {
        QMenu* menu = window.FindMenu(openMenu);
        if (!menu) return false;
        window.UpdateActions();
        const QRect item = window.menuBar()->actionGeometry(menu->menuAction());
        const QPoint at = window.menuBar()->mapTo(&window, item.bottomLeft());
        menu->popup(window.mapToGlobal(at));
        QApplication::processEvents();
        const QPixmap popup = menu->grab();
        menu->hide();
        QPainter painter(&shot);
        painter.drawPixmap(at * shot.devicePixelRatio() / shot.devicePixelRatio(), popup);
    }
    return shot.save(QString::fromStdString(file.string()), "PNG");
}

XImageView* XDesktopApplication::OpenImageView(UInt32 imageSampleID) { return OpenImageView(*itsWindow, imageSampleID); }

XImageView* XDesktopApplication::OpenImageView(QtMainWindow& window, UInt32 imageSampleID) {
    XView* view = window.OpenSampleWith(
        imageSampleID, [](XView& v) { return dynamic_cast<XImageView*>(&v) != nullptr; },
        [imageSampleID] {
            return XViewManager::GetManager().AddView(std::make_unique<XImageView>(imageSampleID), imageSampleID);
        });
    auto* image = dynamic_cast<XImageView*>(view);
    if (image) {
        QTabWidget* tabs = window.GetTabs();
        tabs->setTabText(tabs->currentIndex(),
                         QStringLiteral("Image: ") + QString::fromStdString(XSampleDB::GetDB().GetSampleName(imageSampleID).ToUTF8()));
    }
    window.UpdateActions();
    return image;
}

XImageView& XDesktopApplication::ShowImage(const std::string& nameOrID) {
    XSampleDB& db = XSampleDB::GetDB();
    UInt32 id = 0;
    try {
        id = ResolveImageSample(db, nameOrID);
    } catch (const XException&) {
        id = XDataMeasurementSession::GetImageOf(ResolveSession(db, nameOrID));
    }
    XImageView* view = OpenImageView(id);
    if (!view) throw XException(kErrBadArgument, XString::FromUTF8("no image view can show " + nameOrID));
    return *view;
}

void XDesktopApplication::SelectRows(WMeasurementsView& view, const std::vector<SInt32>& rows) {
    WMeasurementsSessionTable* table = view.GetCurrentTable();
    if (!table) return;
    std::vector<UInt32> objects;
    for (SInt32 row : rows)
        if (row >= 0 && row < table->GetRowCount()) objects.push_back(table->GetObjectIndex(row));
    table->SelectObjects(objects);
    table->Invalidate();
}

void XDesktopApplication::SelectObjectAt(QtMainWindow& window, XImageView& imageView, const X3DPoint& voxel,
                                         bool add) {
    for (const auto& held : XViewManager::GetManager().GetViews()) {
        auto* view = dynamic_cast<WMeasurementsView*>(held.get());
        if (!view || view->GetSampleID() != imageView.GetSampleID() || !view->GetCurrentTable()) continue;
        WMeasurementsSessionTable& table = *view->GetCurrentTable();
        if (table.GetSessionID() == 0) continue;
        XDBGetSample<XDataMeasurementSession> session(table.GetSessionID());
        // The smallest region under the voxel at the shown timepoint.
        UInt32 hit = 0;
        UInt32 hitVolume = 0;
        for (UInt32 index : table.GetRowMap()) {
            auto* region = dynamic_cast<const XRegionMeasurementObject*>(session->GetRow(index));
            if (!region || !region->GetRegion().Contains(voxel.x, voxel.y, voxel.z)) continue;
            const double timepoint = region->GetValue("Timepoint");
            if (!std::isnan(timepoint) && timepoint != double(imageView.GetCurrentTimepoint())) continue;
            if (hitVolume == 0 || region->GetRegion().GetVolume() < hitVolume)
                hit = index, hitVolume = region->GetRegion().GetVolume();
        }
        std::vector<UInt32> selected = add ? table.GetSelectedObjects() : std::vector<UInt32>{};
        if (hitVolume != 0 && std::find(selected.begin(), selected.end(), hit) == selected.end()) selected.push_back(hit);
        if (hitVolume == 0 && add) continue;
        table.SelectObjects(selected);
        table.Invalidate();
        if (hitVolume != 0) {
            const SInt32 row = table.GetDisplayRow(hit);
            if (row >= 0) window.statusBar()->showMessage(QStringLiteral("Selected row %1").arg(row + 1), 3000);
        }
    }
    window.UpdateActions();
}

void XDesktopApplication::GoToObject(QtMainWindow& window, WHeaderTableWnd& wnd, SInt32 row) {
    auto* table = dynamic_cast<WMeasurementsSessionTable*>(&wnd);
    if (!table || table->GetSessionID() == 0) return;
    XDBGetSample<XDataMeasurementSession> session(table->GetSessionID());
    const XMeasurementObject* object = session->GetRow(table->GetObjectIndex(row));
    if (!object) return;
    X3DPointF centre;
    if (auto* region = dynamic_cast<const XRegionMeasurementObject*>(object)) {
        X3DPointF calibrated;
        region->GetRegion().CalculateCentroid(X3DPointF(1, 1, 1), centre, calibrated);
    } else if (auto* line = dynamic_cast<const XLineMeasurementObject*>(object)) {
        const auto& nodes = line->GetPolyLine().GetNodes();
        if (nodes.empty()) return;
        for (const XPolyNode& node : nodes)
            centre = {centre.x + float(node.GetPoint().x), centre.y + float(node.GetPoint().y), centre.z + float(node.GetPoint().z)};
        const float n = float(nodes.size());
        centre = {centre.x / n, centre.y / n, centre.z / n};
    } else {
        return;
    }
    XImageView* view = OpenImageView(window, table->GetPlaceholderID());
    if (!view) return;
    const double timepoint = object->GetValue("Timepoint");
    if (!std::isnan(timepoint) && timepoint >= 1) view->SetCurrentTimepoint(UInt32(timepoint));
    view->SetCursor({SInt32(std::lround(centre.x)), SInt32(std::lround(centre.y)), SInt32(std::lround(centre.z))});
    if (auto* widget = dynamic_cast<QtImageViewWidget*>(window.GetActiveViewWidget())) widget->SyncControls();
}

namespace {
// A menu text as a user names it: without "&" and a trailing "...".
QString PlainMenuText(QString text) {
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    return text.trimmed();
}
}  // namespace

bool XDesktopApplication::ScreenshotDialog(const std::filesystem::path& file, QSize size, const QString& command) {
    QtMainWindow& window = *itsWindow;
    auto* view = dynamic_cast<WView*>(window.GetActiveView());
    UInt32 found = 0;
    if (view)
        for (const XMenu& menu : view->GetViewMenus())
            for (const XMenuItem& item : menu.itsItems)
                if (!item.IsSeparator() && PlainMenuText(ToQString(item.itsText)) == PlainMenuText(command))
                    found = item.itsCommand;
    if (!found)
        throw XException(kErrBadArgument, XString::FromUTF8("the view has no command \"" + command.toStdString() + "\""));

    window.resize(size);
    window.show();
    window.UpdateActions();
    QApplication::processEvents();
    QPixmap shot = window.grab();
    bool taken = false;
    QTimer::singleShot(0, &window, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        const QPixmap picture = dialog->grab();
        QPainter painter(&shot);
        // Centred over the window, as a modal dialog opens.
        const QPoint at((window.width() - picture.width()) / 2, (window.height() - picture.height()) / 2);
        painter.fillRect(QRect(at, picture.size()).adjusted(-1, -1, 1, 1), Qt::darkGray);
        painter.drawPixmap(at, picture);
        taken = true;
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    window.RunCommand(found);
    if (!taken)
        throw XException(kErrBadArgument, XString::FromUTF8("\"" + command.toStdString() + "\" opened no dialog"));
    return shot.save(QString::fromStdString(file.string()), "PNG");
}
