#pragma once
// The desktop's main window: a menu bar (File, Edit, the active view's own
// menus, Window, Help), the library panel (the samples as the library holds
// them, kept up to date by the library's messages), views as tabs, a log panel
// and a status bar for failures and internal errors. Commands are QActions
// whose enabling and check marks are asked from the active view.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

#include "CorvaneInternalError.h"
#include "XListener.h"
#include "XMenu.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QtProgressDisplay;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class WView;
class XView;

class QtMainWindow : public QMainWindow, public XListener {
public:
    QtMainWindow();
    ~QtMainWindow() override;

    // Opens the sample in a tab with the best view (or shows its open tab); null when no view fits.
    XView* OpenSample(UInt32 sampleID);
    // Opens a tab with a view made by `make` (or shows the open tab of a view
    // that `matches`); null when none was made.
    XView* OpenSampleWith(UInt32 sampleID, const std::function<bool(XView&)>& matches,
                          const std::function<XView*()>& make);
    // The sample of the library panel's current item (0: none).
    UInt32 GetCurrentLibrarySample() const;
    // Closes every view's tab.
    void CloseAllViews();
    XView* GetActiveView() const;
    QWidget* GetActiveViewWidget() const;
    QTabWidget* GetTabs() const { return itsTabs; }
    QTreeWidget* GetLibraryPanel() const { return itsLibrary; }
    QPlainTextEdit* GetLog() const { return itsLog; }
    QtProgressDisplay& GetProgressDisplay() const { return *itsProgress; }

    // Runs a command as its menu item does; false when it is disabled or nobody handles it.
    bool RunCommand(UInt32 command);
    // The action of a command (null: none).
    QAction* FindAction(UInt32 command) const;
    // The menu with the given title (mnemonics ignored), or null.
    QMenu* FindMenu(const QString& title) const;
    // Asks the active view for the enabling and check marks of every command.
    void UpdateActions();
    // Rebuilds the library panel from the library.
    void RefreshLibrary();
    // Adds a line to the log panel and shows it in the status bar.
    void Log(const QString& text);

    // The sample chosen in the library panel (0: none).
    UInt32 GetChosenSample() const;
    // File menu entries the program adds (import, measuring...): text, handler.
    void AddFileCommand(const QString& text, std::function<void()> handler);

    void HandleMessage(const XMessage& message) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    QAction* AddCommand(QMenu* menu, UInt32 command, const QString& text, const QKeySequence& shortcut = {},
                        const QString& status = {});
    void RebuildViewMenus();
    void TabChanged(int index);
    void CloseTab(int index);
    void NewLibrary();
    void OpenLibrary();
    void SwitchLibrary(const QString& path);
    void Print(bool preview);
    void Undo();
    WView* GetActiveWView() const;

    QTabWidget* itsTabs = nullptr;
    QTreeWidget* itsLibrary = nullptr;
    QPlainTextEdit* itsLog = nullptr;
    QMenu* itsFileMenu = nullptr;
    QAction* itsFileSeparator = nullptr;
    QAction* itsWindowMenuAction = nullptr;
    std::vector<QMenu*> itsViewMenus;
    std::map<UInt32, QAction*> itsActions;
    std::map<QWidget*, XView*> itsViewOfWidget;
    XView* itsVisibleView = nullptr;
    bool itsRefreshPending = false;
    std::unique_ptr<XInternalErrorWatch> itsErrorWatch;
    std::unique_ptr<QtProgressDisplay> itsProgress;
};
