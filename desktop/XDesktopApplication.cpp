#include "XDesktopApplication.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "QtServices.h"
#include "QtText.h"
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
