/*
 * Builds and drives the desktop program. The constructor starts the host, opens the sample
 * library, installs the Qt services, signs in the optional modules and makes the main window. It
 * also wires image-voxel clicks and table double-clicks to object selection and navigation. The
 * Show methods turn a name or ID into an image sample, session or chart and open its view; they
 * throw when nothing answers. The two screenshot methods lay the window out, grab it, paint either
 * an open menu or a command's modal dialog over it, and save a PNG. The destructor undoes the
 * setup in reverse.
 */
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
#include "XViewManager.h"
#include "QtText.h"
#include "XDesktopTasks.h"
#include "XAppVersion.h"
#include "XException.h"
#include "XMeasurementSessionsProtocol.h"
#include "XMeasurementsViewProtocol.h"
#include "XModuleServices.h"
#include "XSessionTablesProtocol.h"
#include "WView.h"
#include "XSampleDB.h"
#include "XSessionResolver.h"

namespace {
// Asks the measurement-sessions service, fetched by its protocol, for the image sample a session
// belongs to.
UInt32 ImageOf(UInt32 sessionID) {
    return XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions").GetImageOf(sessionID);
}
}  // namespace

XDesktopApplication::XDesktopApplication(const std::filesystem::path& library, Options options) {
    XAppVersion::SetHasUI(true);
    // The UI flag is set before the host starts, so the host starts with a user interface.
    itsHost.Start();
    XSampleDB::OpenDefault(library);
    QtServices::Install();
    // Modules are signed in before the window exists. The destructor releases them only after the
    // window, so views go first.
    if (options.itsTrackModule) itsTrackModule = std::make_unique<StSignedInModule>(kTrackModuleSignature, "Tracks");
    if (options.itsChartModule) itsChartModule = std::make_unique<StSignedInModule>(kChartModuleSignature, "Charts");
    itsWindow = std::make_unique<QtMainWindow>();
    XDesktopTasks::Install(*itsWindow);
    InstallChartDesktop(*itsWindow);
    QtImageViewWidget::RegisterFactory();
    // Both handlers capture this, so the destructor clears them before the window and the
    // application go away.
    QtImageViewWidget::SetVoxelClickHandler(
        [this](XImageView& view, const X3DPoint& voxel, bool add) { SelectObjectAt(*itsWindow, view, voxel, add); });
    QtTableWidget::SetRowDoubleClickHandler(
        [this](WHeaderTableWnd& table, SInt32 row) { GoToObject(*itsWindow, table, row); });
    itsWindow->AddFileCommand(QStringLiteral("Open &Image View"), [this] {
        UInt32 id = itsWindow->GetCurrentLibrarySample();
        // A selected sample that is not an image is taken to be a session and replaced by its
        // image. With no selection (0), or when no view opens, only a hint is logged.
        if (id && !XSampleDB::GetDB().GetSampleVersion(id).IsA(XImageSample::kVersion))
            id = ImageOf(id);
        if (!id || !OpenImageView(id)) itsWindow->Log(QStringLiteral("Choose an image sample or a session in the library."));
    });
}

XDesktopApplication::~XDesktopApplication() {
    // Teardown reverses the constructor: the chart desktop and both static handlers, which hold
    // the window or this, are removed first.
    RemoveChartDesktop();
    QtImageViewWidget::SetVoxelClickHandler(nullptr);
    QtTableWidget::SetRowDoubleClickHandler(nullptr);
    itsWindow.reset();  // views and their windows go before the library and the module
    itsChartModule.reset();
    itsTrackModule.reset();
    itsHost.Stop();
}

// Exact, case-sensitive match; any other text, e.g. "Objects", gives nullopt.
std::optional<XDesktopApplication::Table> XDesktopApplication::ParseTable(const std::string& text) {
    if (text == "objects") return Table::kObjects;
    if (text == "track") return Table::kTrack;
    if (text == "summary") return Table::kSummary;
    return std::nullopt;
}

void XDesktopApplication::ShowSample(const std::string& nameOrID) {
    XSampleDB& db = XSampleDB::GetDB();
    UInt32 id = 0;
    // Tries an image sample first, then a session (shown through its image), then a chart. When
    // all three fail, the chart lookup's exception propagates.
    try {
        id = ResolveImageSample(db, nameOrID);
    } catch (const XException&) {
        try {
            id = ImageOf(ResolveSession(db, nameOrID));
        } catch (const XException&) {
            id = ResolveChart(db, nameOrID);
        }
    }
    // A null result from OpenSample means no view accepted the sample.
    if (!itsWindow->OpenSample(id))
        throw XException(kErrBadArgument, XString::FromUTF8("no view can show " + nameOrID));
}

XMeasurementsViewProtocol& XDesktopApplication::ShowSession(const std::string& nameOrID, Table table) {
    XSampleDB& db = XSampleDB::GetDB();
    const UInt32 session = ResolveSession(db, nameOrID);
    const UInt32 image = ImageOf(session);
    // Opening the image gives back its view. Only a measurements view can select the session, so
    // any other view makes this throw.
    auto* view = dynamic_cast<XMeasurementsViewProtocol*>(itsWindow->OpenSample(image));
    if (!view) throw XException(kErrBadArgument, XString::FromUTF8("no measurements view can show " + nameOrID));
    view->SelectSessionByID(session);
    using Shown = XMeasurementsViewProtocol::Table;
    // Maps this class's Table onto the protocol's own enum, with kObjects as the fallback branch.
    if (!view->ShowSessionTable(table == Table::kTrack     ? Shown::kTrack
                                : table == Table::kSummary ? Shown::kSummary
                                                           : Shown::kObjects))
        throw XException(kErrBadArgument, XString::FromUTF8("the " + std::string(table == Table::kTrack ? "track" : "summary") +
                                                            " table cannot be shown for " + nameOrID));
    // The library panel and actions are refreshed afterwards so the window reflects the session
    // just selected.
    itsWindow->RefreshLibrary();
    itsWindow->UpdateActions();
    return *view;
}

bool XDesktopApplication::Screenshot(const std::filesystem::path& file, QSize size, const QString& openMenu) {
    QtMainWindow& window = *itsWindow;
    window.resize(size);
    window.show();
    // Processing events lets the resize and show take effect before the window is grabbed.
    QApplication::processEvents();
    QPixmap shot = window.grab();
    if (!openMenu.isEmpty()) {
        QMenu* menu = window.FindMenu(openMenu);
        if (!menu) return false;
        // Actions are updated before the menu pops up, so its items show their current enabled
        // state.
        window.UpdateActions();
        const QRect item = window.menuBar()->actionGeometry(menu->menuAction());
        const QPoint at = window.menuBar()->mapTo(&window, item.bottomLeft());
        // The menu opens just below its menu-bar item, mapped from menu-bar to window to screen
        // coordinates. It is grabbed as its own widget, hidden again, and drawn onto the window
        // shot at that window-relative point.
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
    // OpenSampleWith gets a test that accepts only image views and a factory that adds a new
    // XImageView for the sample to the view manager.
    XView* view = window.OpenSampleWith(
        imageSampleID, [](XView& v) { return dynamic_cast<XImageView*>(&v) != nullptr; },
        [imageSampleID] {
            return XViewManager::GetManager().AddView(std::make_unique<XImageView>(imageSampleID), imageSampleID);
        });
    auto* image = dynamic_cast<XImageView*>(view);
    if (image) {
        // The current tab is renamed after the sample; e.g. a sample named "Embryo 3" gives
        // "Image: Embryo 3".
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
        // Unlike ShowSample there is no chart fallback: a name that is neither an image nor a
        // session throws from ResolveSession.
        id = ResolveImageSample(db, nameOrID);
    } catch (const XException&) {
        id = ImageOf(ResolveSession(db, nameOrID));
    }
    XImageView* view = OpenImageView(id);
    if (!view) throw XException(kErrBadArgument, XString::FromUTF8("no image view can show " + nameOrID));
    return *view;
}

void XDesktopApplication::SelectRows(XMeasurementsViewProtocol& view, const std::vector<SInt32>& rows) {
    view.SelectDisplayRows(rows);
}

void XDesktopApplication::SelectObjectAt(QtMainWindow& window, XImageView& imageView, const X3DPoint& voxel,
                                         bool add) {
    // Every open measurements view of the same image sample is asked. Views that find no object at
    // the voxel at the current timepoint are skipped.
    for (const auto& held : XViewManager::GetManager().GetViews()) {
        auto* view = dynamic_cast<XMeasurementsViewProtocol*>(held.get());
        if (!view || held->GetSampleID() != imageView.GetSampleID()) continue;
        SInt32 row = -1;
        if (!view->SelectObjectAt(voxel, imageView.GetCurrentTimepoint(), add, row)) continue;
        // The row is 0-based, so the status bar shows row + 1 for 3000 ms; e.g. row 4 reads
        // "Selected row 5".
        if (row >= 0) window.statusBar()->showMessage(QStringLiteral("Selected row %1").arg(row + 1), 3000);
    }
    window.UpdateActions();
}

void XDesktopApplication::GoToObject(QtMainWindow& window, WHeaderTableWnd& wnd, SInt32 row) {
    XSessionTablesProtocol::ObjectPlace place{};
    // Nothing happens when the session tables cannot place the row's object.
    if (!XModuleServices::Get<XSessionTablesProtocol>("the session tables").LocateObject(wnd, row, place)) return;
    XImageView* view = OpenImageView(window, place.itsSampleID);
    if (!view) return;
    const double timepoint = place.itsTimepoint;
    // A NaN timepoint, or one below 1, leaves the current timepoint as it is. Other values are
    // truncated, e.g. 2.7 becomes timepoint 2.
    if (!std::isnan(timepoint) && timepoint >= 1) view->SetCurrentTimepoint(UInt32(timepoint));
    const X3DPointF& centre = place.itsCentre;
    // The centroid is rounded to the nearest voxel, halves away from zero; e.g. (10.5, 3.2, 0.49)
    // gives (11, 3, 0).
    view->SetCursor({SInt32(std::lround(centre.x)), SInt32(std::lround(centre.y)), SInt32(std::lround(centre.z))});
    // The active image widget's controls are synced so they show the new cursor and timepoint.
    if (auto* widget = dynamic_cast<QtImageViewWidget*>(window.GetActiveViewWidget())) widget->SyncControls();
}

namespace {
// A menu text as a user names it: without "&" and a trailing "...".
QString PlainMenuText(QString text) {
    // e.g. "Export C&hart..." becomes "Export Chart"; both the menu text and the given command are
    // reduced this way before comparing.
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    return text.trimmed();
}
}  // namespace

bool XDesktopApplication::ScreenshotDialog(const std::filesystem::path& file, QSize size, const QString& command) {
    QtMainWindow& window = *itsWindow;
    auto* view = dynamic_cast<WView*>(window.GetActiveView());
    UInt32 found = 0;
    // Only the active view's menus are searched, separators skipped. When several items match, the
    // last one wins.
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
    // The zero-delay timer runs from the event loop once the command is under way. If a modal
    // dialog is open then, it is grabbed and painted centred over the window shot with a one-pixel
    // dark grey frame. It is then rejected through a queued call, so it closes after this handler
    // returns.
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
    // If the timer found no modal widget, taken stays false and the call throws instead of saving
    // a shot without the dialog.
    if (!taken)
        throw XException(kErrBadArgument, XString::FromUTF8("\"" + command.toStdString() + "\" opened no dialog"));
    return shot.save(QString::fromStdString(file.string()), "PNG");
}
