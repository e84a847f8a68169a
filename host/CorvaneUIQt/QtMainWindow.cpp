/*
 * Builds and runs the desktop main window. The constructor creates a tab area of views, a library
 * tree dock, a hidden log dock and the menus, and it hooks the window into failure reporting,
 * internal-error reports, progress display and application messages. Each command ID maps to one
 * QAction in itsActions; every trigger goes through RunCommand, and UpdateActions asks the active
 * WView for enabling and check state each time a menu opens. itsViewOfWidget ties each tab's
 * widget to its XView. TabChanged keeps itsVisibleView as the one view marked visible and rebuilds
 * that view's own menus. Library messages are gathered into one deferred RefreshLibrary.
 */
#include "QtMainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "QtFailureReport.h"
#include "QtProgressDisplay.h"
#include "XProgress.h"
#include "QtTablePrinter.h"
#include "QtText.h"
#include "QtViewWidget.h"
#include "QtViewWidgets.h"
#include "WView.h"
#include "XAppMessageCentre.h"
#include "XCommandIDs.h"
#include "XException.h"
#include "XMessageSampleAttached.h"
#include "XMessageSampleChanged.h"
#include "XMessageSampleDetached.h"
#include "XSampleDB.h"
#include "XViewManager.h"

namespace {
// Each library tree item stores its sample ID under this role, which sits past Qt's own roles; an
// item without it reads back as 0 through toUInt.
constexpr int kSampleIDRole = Qt::UserRole + 1;

// One printer, made on first use, serves Print, Print Preview and Print Setup, so paper and margin
// choices made in Print Setup carry over to later prints.
QPrinter& SharedPrinter() {
    static QPrinter ourPrinter(QPrinter::HighResolution);
    return ourPrinter;
}

// A tab's title: the window view's own title, else the shown sample's name.
QString TabTitle(const XView& view) {
    if (auto* wview = dynamic_cast<const WView*>(&view)) return ToQString(wview->GetTitle());
    const UInt32 id = view.GetSampleID();
    // Gives an empty title for sample 0, when no default library is open, or when the library no
    // longer holds the sample.
    if (id == 0 || !XSampleDB::HasDefault() || !XSampleDB::GetDB().Exists(id)) return {};
    return ToQString(XSampleDB::GetDB().GetSampleName(id));
}
}  // namespace

QtMainWindow::QtMainWindow() {
    setWindowTitle(QStringLiteral("Legacy Measurements"));
    itsTabs = new QTabWidget(this);
    itsTabs->setObjectName(QStringLiteral("views"));
    itsTabs->setTabsClosable(true);
    itsTabs->setDocumentMode(true);
    setCentralWidget(itsTabs);
    // With this as the context object, the connections end when the window is destroyed, so the
    // lambdas never run on a dead window.
    QObject::connect(itsTabs, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
    QObject::connect(itsTabs, &QTabWidget::tabCloseRequested, this, [this](int index) { CloseTab(index); });

    itsLibrary = new QTreeWidget(this);
    itsLibrary->setObjectName(QStringLiteral("library"));
    itsLibrary->setHeaderHidden(true);
    auto* libraryDock = new QDockWidget(QStringLiteral("Library"), this);
    libraryDock->setObjectName(QStringLiteral("libraryDock"));
    libraryDock->setWidget(itsLibrary);
    // The library dock can only be moved, so it cannot be closed or floated; the log dock keeps
    // the default features and can be closed.
    libraryDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::LeftDockWidgetArea, libraryDock);
    QObject::connect(itsLibrary, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
        const UInt32 id = item->data(0, kSampleIDRole).toUInt();
        // OpenSample returns null when no view can show the sample; the message stays for 5000 ms.
        if (!OpenSample(id)) statusBar()->showMessage(QStringLiteral("No view can show \"%1\".").arg(item->text(0)), 5000);
    });

    itsLog = new QPlainTextEdit(this);
    itsLog->setObjectName(QStringLiteral("log"));
    itsLog->setReadOnly(true);
    auto* logDock = new QDockWidget(QStringLiteral("Log"), this);
    logDock->setObjectName(QStringLiteral("logDock"));
    logDock->setWidget(itsLog);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);
    // The log starts hidden. Show Log in the Window menu finds this dock again by its object name
    // "logDock".
    logDock->hide();

    statusBar()->showMessage(QStringLiteral("Ready"));
    BuildMenus();
    // Every guarded failure is written to the log and shown in a warning box. The destructor
    // installs null so that this handler, which captures this, is not used after the window goes.
    QtFailureReport::Install([this](QWidget*, const QString& text) {
        Log(text);
        QMessageBox::warning(this, QStringLiteral("Legacy Measurements"), text);
    });
    // Internal-error reports only go to the log and status bar, without a dialog; the watch is a
    // member, so it lives exactly as long as the window.
    itsErrorWatch = std::make_unique<XInternalErrorWatch>([this](const XInternalErrorReport& report) {
        Log(QStringLiteral("Internal error: %1 (%2, line %3)")
                .arg(QString::fromUtf8(report.expression), QString::fromUtf8(report.file))
                .arg(report.line));
    });
    itsProgress = std::make_unique<QtProgressDisplay>(this);
    // XProgress reports long work through this display until the destructor sets it back to null,
    // which happens before the unique_ptr deletes it.
    XProgress::SetDisplay(itsProgress.get());
    // Subscribing routes application messages to HandleMessage, which reacts only to sample
    // changes.
    XListener::Subscribe(XAppMessageCentre::GetAppMessageCentre());
    RefreshLibrary();
    UpdateActions();
}

// The hooks are removed before any view is closed; CloseAllViews then deletes every tab widget
// before the XViewManager closes its view.
QtMainWindow::~QtMainWindow() {
    QtFailureReport::Install(nullptr);
    XProgress::SetDisplay(nullptr);
    CloseAllViews();
}

// The action's data holds the command ID, which lets RebuildViewMenus find and erase it later. A
// second action with the same ID replaces the first one's entry in itsActions.
QAction* QtMainWindow::AddCommand(QMenu* menu, UInt32 command, const QString& text, const QKeySequence& shortcut,
                                  const QString& status) {
    auto* action = menu->addAction(text);
    action->setShortcut(shortcut);
    action->setStatusTip(status);
    action->setData(command);
    QObject::connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    itsActions[command] = action;
    return action;
}

UInt32 QtMainWindow::GetChosenSample() const {
    QTreeWidgetItem* item = itsLibrary->currentItem();
    // 0 when no item is current.
    return item ? item->data(0, kSampleIDRole).toUInt() : 0;
}

// Entries are inserted before itsFileSeparator, so they appear after New/Open Library and above
// Export. Each run clears any earlier Cancel and runs the handler under the failure guard. It then
// refreshes the panel and the actions, because the handler may have changed the library.
void QtMainWindow::AddFileCommand(const QString& text, std::function<void()> handler) {
    auto* action = new QAction(text, itsFileMenu);
    itsFileMenu->insertAction(itsFileSeparator, action);
    QObject::connect(action, &QAction::triggered, this, [this, handler] {
        XProgress::ClearInterrupt();
        QtFailureReport::Guard(this, handler);
        RefreshLibrary();
        UpdateActions();
    });
}

// Only the entries made through AddCommand go into itsActions and take their enabling from the
// active view. New/Open Library, Quit, Close View, Show Log and About are plain actions that
// UpdateActions never disables.
void QtMainWindow::BuildMenus() {
    itsFileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    QObject::connect(itsFileMenu->addAction(QStringLiteral("&New Library...")), &QAction::triggered, this,
                     [this] { NewLibrary(); });
    QObject::connect(itsFileMenu->addAction(QStringLiteral("&Open Library...")), &QAction::triggered, this,
                     [this] { OpenLibrary(); });
    // This separator is the anchor for AddFileCommand's inserts.
    itsFileSeparator = itsFileMenu->addSeparator();
    AddCommand(itsFileMenu, kCmdExport, QStringLiteral("&Export..."), QKeySequence(), QStringLiteral("Export the table"));
    itsFileMenu->addSeparator();
    AddCommand(itsFileMenu, kCmdFilePrint, QStringLiteral("&Print..."), QKeySequence::Print);
    AddCommand(itsFileMenu, kCmdFilePrintPreview, QStringLiteral("Print Pre&view"));
    AddCommand(itsFileMenu, kCmdFilePrintSetup, QStringLiteral("P&rint Setup..."));
    itsFileMenu->addSeparator();
    QAction* quit = itsFileMenu->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    AddCommand(edit, kCmdEditUndo, QStringLiteral("&Undo"), QKeySequence::Undo);
    edit->addSeparator();
    AddCommand(edit, kCmdEditCut, QStringLiteral("Cu&t"), QKeySequence::Cut);
    AddCommand(edit, kCmdEditCopy, QStringLiteral("&Copy"), QKeySequence::Copy);
    AddCommand(edit, kCmdEditClear, QStringLiteral("C&lear"), QKeySequence::Delete);
    edit->addSeparator();
    AddCommand(edit, kCmdEditSelectAll, QStringLiteral("Select &All"), QKeySequence::SelectAll);
    AddCommand(edit, kCmdUnselectAll, QStringLiteral("U&nselect All"));
    AddCommand(edit, kCmdReverseSelection, QStringLiteral("&Reverse Selection"));

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    // View menus are inserted before this action, so the bar reads File, Edit, the view's menus,
    // Window, Help.
    itsWindowMenuAction = window->menuAction();
    QAction* close = window->addAction(QStringLiteral("&Close View"));
    close->setShortcut(QKeySequence::Close);
    QObject::connect(close, &QAction::triggered, this, [this] {
        if (itsTabs->currentIndex() >= 0) CloseTab(itsTabs->currentIndex());
    });
    QAction* log = window->addAction(QStringLiteral("Show &Log"));
    QObject::connect(log, &QAction::triggered, this, [this] { findChild<QDockWidget*>(QStringLiteral("logDock"))->show(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QObject::connect(help->addAction(QStringLiteral("&About Legacy Measurements")), &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("Legacy Measurements"),
                           QStringLiteral("Legacy Measurements measures the objects found in 3D and 4D microscopy "
                                          "images and shows their measurement sessions as tables."));
    });
    // This reaches only the menus that exist now. View menus made later connect their own
    // aboutToShow in RebuildViewMenus.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

QAction* QtMainWindow::FindAction(UInt32 command) const {
    auto found = itsActions.find(command);
    return found == itsActions.end() ? nullptr : found->second;
}

// Both titles lose their '&' before comparing, so "File" finds "&File". The first top-level action
// whose text matches gives the result, or null when none does.
QMenu* QtMainWindow::FindMenu(const QString& title) const {
    QString wanted = title;
    wanted.remove(QLatin1Char('&'));
    for (QAction* action : menuBar()->actions()) {
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (text == wanted) return action->menu();
    }
    return nullptr;
}

XView* QtMainWindow::GetActiveView() const {
    // With no tabs, currentWidget is null, which is in no map entry, so the result is null.
    auto found = itsViewOfWidget.find(itsTabs->currentWidget());
    return found == itsViewOfWidget.end() ? nullptr : found->second;
}

QWidget* QtMainWindow::GetActiveViewWidget() const { return itsTabs->currentWidget(); }

WView* QtMainWindow::GetActiveWView() const { return dynamic_cast<WView*>(GetActiveView()); }

// Old view menus leave the bar and their command actions leave itsActions before the new ones are
// made, so no stale pointer stays in itsActions. deleteLater hands the deletion to the event loop
// instead of deleting here.
void QtMainWindow::RebuildViewMenus() {
    for (QMenu* menu : itsViewMenus) {
        menuBar()->removeAction(menu->menuAction());
        for (QAction* action : menu->actions())
            if (action->data().isValid()) itsActions.erase(action->data().toUInt());
        menu->deleteLater();
    }
    itsViewMenus.clear();
    WView* view = GetActiveWView();
    // With no active WView, such as a non-window view or no tab, no view menus are shown.
    if (!view) return;
    for (const XMenu& description : view->GetViewMenus()) {
        auto* menu = new QMenu(ToQString(description.itsTitle), this);
        auto* radios = new QActionGroup(menu);
        for (const XMenuItem& item : description.itsItems) {
            if (item.IsSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = AddCommand(menu, item.itsCommand, ToQString(item.itsText), {}, ToQString(item.itsStatus));
            // Radio items of one menu share a QActionGroup, which is exclusive by default, so at
            // most one of them shows a check.
            if (item.itsRadio) {
                action->setCheckable(true);
                radios->addAction(action);
            }
        }
        QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
        menuBar()->insertMenu(itsWindowMenuAction, menu);
        itsViewMenus.push_back(menu);
    }
}

void QtMainWindow::UpdateActions() {
    WView* view = GetActiveWView();
    for (auto& [command, action] : itsActions) {
        // Undo is skipped here because its state comes from the library's undo stack and not from
        // the view; it is set just below.
        if (command == kCmdEditUndo) continue;
        // Without an active WView, every command gets a default-built XCommandStatus.
        XCommandStatus status = view ? view->GetCommandStatus(command) : XCommandStatus{};
        action->setEnabled(status.itsEnabled);
        if (action->isCheckable()) action->setChecked(status.itsChecked);
    }
    if (QAction* undo = FindAction(kCmdEditUndo)) {
        const bool can = XSampleDB::HasDefault() && XSampleDB::GetDB().CanUndo();
        undo->setEnabled(can);
        // Example: with an undo step named "Delete", the item reads "&Undo Delete".
        undo->setText(can ? QStringLiteral("&Undo ") + ToQString(XSampleDB::GetDB().GetUndoName()) : QStringLiteral("&Undo"));
    }
}

bool QtMainWindow::RunCommand(UInt32 command) {
    bool handled = false;
    XProgress::ClearInterrupt();  // a Cancel of earlier work does not stop this command
    QtFailureReport::Guard(this, [&] {
        // Undo runs even without an active view.
        if (command == kCmdEditUndo) {
            Undo();
            handled = true;
            return;
        }
        WView* view = GetActiveWView();
        // A disabled command, or no active WView, leaves handled false. This is the same check the
        // menu enabling uses.
        if (!view || !view->GetCommandStatus(command).itsEnabled) return;
        // The window handles printing itself, through the view's body table and the shared
        // printer; every other command goes to the view's DoCommand.
        if (command == kCmdFilePrint || command == kCmdFilePrintPreview) {
            Print(command == kCmdFilePrintPreview);
            handled = true;
        } else if (command == kCmdFilePrintSetup) {
            QPageSetupDialog(&SharedPrinter(), this).exec();
            handled = true;
        } else {
            handled = view->DoCommand(command);
        }
    });
    // Once the guarded run ends, a table view's table is repainted and its strips are synced, then
    // the enabling is asked again, because the command may have changed what they show.
    if (auto* widget = dynamic_cast<QtViewWidget*>(GetActiveViewWidget())) {
        widget->GetTableWidget()->viewport()->update();
        if (widget->GetStripBinding()) widget->GetStripBinding()->SyncAll();
    }
    UpdateActions();
    return handled;
}

void QtMainWindow::Undo() {
    // Does nothing without a default library or an undo step; otherwise it shows the undone step's
    // name for 5000 ms.
    if (!XSampleDB::HasDefault() || !XSampleDB::GetDB().CanUndo()) return;
    const XString name = XSampleDB::GetDB().Undo();
    statusBar()->showMessage(QStringLiteral("Undone: ") + ToQString(name), 5000);
}

void QtMainWindow::Print(bool preview) {
    WView* view = GetActiveWView();
    // Printing needs the active view's body table; with none, nothing is printed.
    WHeaderTableWnd* table = view ? view->GetBodyTable() : nullptr;
    if (!table) return;
    const QString title = ToQString(view->GetTitle());
    if (preview) {
        QPrintPreviewDialog dialog(&SharedPrinter(), this);
        // The preview dialog asks for pages through paintRequested each time it redraws. The
        // lambda takes table and title by reference, which holds because exec() returns before
        // this function does.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                         [&](QPrinter* printer) { QtTablePrinter::Print(*table, *printer, title); });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&SharedPrinter(), this);
    // Printing happens only when the print dialog is accepted.
    if (dialog.exec() == QDialog::Accepted) QtTablePrinter::Print(*table, SharedPrinter(), title);
}

void QtMainWindow::NewLibrary() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("New Library"), QString(),
                                                      QStringLiteral("Sample libraries (*.lmlib)"));
    if (path.isEmpty()) return;
    // A new library never replaces a file: that would lose whatever it holds.
    if (QFileInfo::exists(path)) {
        QMessageBox::warning(this, QStringLiteral("New Library"),
                             QStringLiteral("%1 already exists. Choose Open Library to open it.").arg(path));
        return;
    }
    SwitchLibrary(path);
}

void QtMainWindow::OpenLibrary() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Library"), QString(),
                                                      QStringLiteral("Sample libraries (*.lmlib);;All files (*)"));
    if (path.isEmpty()) return;
    SwitchLibrary(path);
}

void QtMainWindow::SwitchLibrary(const QString& path) {
    QtFailureReport::Guard(this, [&] {
        // Every view is closed before the new library opens.
        CloseAllViews();
        // Opened before the current library closes: a file that is not a library leaves it open.
        XSampleDB::OpenDefault(path.toStdString());
    });
    // The panel and the actions are rebuilt even when opening failed, so they show whichever
    // library is now the default.
    RefreshLibrary();
    UpdateActions();
}

XView* QtMainWindow::OpenSample(UInt32 sampleID) {
    // Any open view of the same sample counts as a match, and the XViewManager picks the view for
    // a new one.
    return OpenSampleWith(
        sampleID, [](XView&) { return true; }, [sampleID] { return XViewManager::GetManager().OpenView(sampleID); });
}

UInt32 QtMainWindow::GetCurrentLibrarySample() const {
    const QTreeWidgetItem* item = itsLibrary->currentItem();
    return item ? item->data(0, kSampleIDRole).toUInt() : 0;
}

XView* QtMainWindow::OpenSampleWith(UInt32 sampleID, const std::function<bool(XView&)>& matches,
                                    const std::function<XView*()>& make) {
    // An open view with the same sample ID that also passes matches is brought to the front
    // instead of opening a second tab.
    for (auto& [widget, view] : itsViewOfWidget)
        if (view->GetSampleID() == sampleID && matches(*view)) {
            itsTabs->setCurrentWidget(widget);
            return view;
        }
    XView* view = nullptr;
    QtFailureReport::Guard(this, [&] {
        // Views are made hidden; showing the tab activates them.
        view = make();
    });
    // Null when make returned null or threw inside the guard, since view is still null in both
    // cases.
    if (!view) return nullptr;
    QWidget* widget = QtViewWidgets::Create(*view, itsTabs);
    // Only QtViewWidget tabs report changes, and each report updates the menu enabling.
    if (auto* windowed = dynamic_cast<QtViewWidget*>(widget)) windowed->SetChangeHandler([this] { UpdateActions(); });
    // The map entry is made before addTab, which can emit currentChanged, so TabChanged already
    // finds the new view.
    itsViewOfWidget[widget] = view;
    const int index = itsTabs->addTab(widget, TabTitle(*view));
    itsTabs->setCurrentIndex(index);
    // Called explicitly because setCurrentIndex emits nothing when the new tab was already made
    // current by addTab. A repeat call changes no visibility, since TabChanged compares against
    // itsVisibleView.
    TabChanged(index);
    return view;
}

void QtMainWindow::TabChanged(int) {
    XView* view = GetActiveView();
    // Only a change of active view hides the old one, shows the new one and activates it; the
    // menus and enabling are rebuilt on every call.
    if (view != itsVisibleView) {
        if (itsVisibleView) itsVisibleView->SetVisible(false);
        itsVisibleView = view;
        if (view) {
            view->SetVisible(true);
            XViewManager::GetManager().ActivateView(view);
            QtFailureReport::Guard(this, [&] { view->ViewActivatedSelf(); });
        }
    }
    RebuildViewMenus();
    UpdateActions();
}

void QtMainWindow::CloseTab(int index) {
    QWidget* widget = itsTabs->widget(index);
    auto found = itsViewOfWidget.find(widget);
    XView* view = found == itsViewOfWidget.end() ? nullptr : found->second;
    // itsVisibleView is cleared first, so the TabChanged call below does not call
    // SetVisible(false) on a view that is already closed.
    if (view == itsVisibleView) itsVisibleView = nullptr;
    // The widget's map entry is erased before removeTab, because removeTab can emit
    // currentChanged, and TabChanged must not find the closing view there.
    if (found != itsViewOfWidget.end()) itsViewOfWidget.erase(found);
    itsTabs->removeTab(index);
    delete widget;  // the window goes before its view
    if (view) XViewManager::GetManager().CloseView(view);
    // With no tabs left the index is -1, the active view is null, and the view menus are removed.
    TabChanged(itsTabs->currentIndex());
}

void QtMainWindow::CloseAllViews() {
    while (itsTabs->count() > 0) CloseTab(itsTabs->count() - 1);
}

void QtMainWindow::RefreshLibrary() {
    // Clearing the flag lets the next batch of library messages schedule another refresh.
    itsRefreshPending = false;
    itsLibrary->clear();
    // Without a default library the panel stays empty and the window title is left as it was.
    if (!XSampleDB::HasDefault()) return;
    XSampleDB& db = XSampleDB::GetDB();
    setWindowTitle(QStringLiteral("Legacy Measurements - ") + QString::fromStdString(db.GetPath().filename().string()));
    // The recursion walks the library depth first from kRoot. Items sit at the top level when they
    // have no parent item, and keep the order GetChildren gives.
    std::function<void(UInt32, QTreeWidgetItem*)> add = [&](UInt32 parent, QTreeWidgetItem* parentItem) {
        for (UInt32 id : db.GetChildren(parent)) {
            auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(itsLibrary);
            item->setText(0, ToQString(db.GetSampleName(id)));
            item->setData(0, kSampleIDRole, id);
            add(id, item);
        }
    };
    add(XSampleDB::kRoot, nullptr);
    itsLibrary->expandAll();
    // Tab titles are set again because a sample's name may have changed.
    for (int i = 0; i < itsTabs->count(); ++i)
        if (const XView* view = itsViewOfWidget[itsTabs->widget(i)]) itsTabs->setTabText(i, TabTitle(*view));
}

void QtMainWindow::HandleMessage(const XMessage& message) {
    const bool library = dynamic_cast<const XMessageSampleChanged*>(&message) ||
                         dynamic_cast<const XMessageSampleAttached*>(&message) ||
                         dynamic_cast<const XMessageSampleDetached*>(&message);
    // Messages other than sample changed, attached or detached are ignored, and so is a library
    // message that arrives while a refresh is already scheduled.
    if (!library || itsRefreshPending) return;
    // Many messages come at once: the panel is rebuilt once, when they are all in.
    itsRefreshPending = true;
    // A zero-delay single shot runs after control returns to the event loop. Fifty attach messages
    // from one operation therefore cause one rebuild.
    QTimer::singleShot(0, this, [this] {
        RefreshLibrary();
        UpdateActions();
    });
}

void QtMainWindow::Log(const QString& text) {
    // Each log line starts with the local time, as in "14:03:27 ", and the status bar shows the
    // text for 10000 ms.
    itsLog->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss ")) + text);
    statusBar()->showMessage(text, 10000);
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
    // Every view is closed while the window still exists; the close itself is never refused.
    CloseAllViews();
    event->accept();
}
