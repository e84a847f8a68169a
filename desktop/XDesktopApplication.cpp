#include "XDesktopApplication.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>

#include "QtServices.h"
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
}

XDesktopApplication::~XDesktopApplication() {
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
        id = XDataMeasurementSession::GetImageOf(ResolveSession(db, nameOrID));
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
