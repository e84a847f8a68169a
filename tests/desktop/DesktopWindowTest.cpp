// The Qt binding on the offscreen platform: the grid's mouse and keyboard
// input, menu enabling, the clipboard, the dialogs built from templates, the
// library panel and screenshots.
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <sys/wait.h>

#include "DesktopFixture.h"
#include "ModuleDialogs.h"
#include "QtDialogBinding.h"
#include "QtFailureReport.h"
#include "QtServices.h"
#include "WRenameSessionDialog.h"
#include "XCommandIDs.h"
#include "XDesktopApplication.h"
#include "XScriptedDialogRunner.h"
#include "XViewManager.h"

using namespace desktop_test;

namespace {
// Clicks at a point of the table's viewport.
void Click(QtTableWidget& table, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The click is sent to the viewport, so the point is in the viewport's coordinates.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers, at);
}

// Drags with the left button from one point of the viewport to another.
void Drag(QtTableWidget& table, QPoint from, QPoint to) {
    QTest::mousePress(table.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The move is built by hand with the left button held in the buttons argument, so the table
    // sees a drag between press and release rather than two separate clicks.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), table.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &move);
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, Qt::NoModifier, to);
}
}  // namespace

TEST_F(DesktopTest, HeaderClickSortsAndASecondClickReverses) {
    AddSession("S", 4);
    WMeasurementsView& view = OpenView();
    WMeasurementsSessionTable& table = *view.GetCurrentTable();
    ASSERT_EQ(Table().GetTable(), &table);
    const SInt32 count = ColumnOf(table, "Voxel Count");
    EXPECT_EQ(RowNames(table), (std::vector<std::string>{"Object 1", "Object 2", "Object 3", "Object 4"}));
    // Values run 4 down to 1, so the first click sorts by ascending count with Object 4 first; the
    // second click reverses it to descending, which restores the original order and leaves
    // IsSortAscending false.
    Click(Table(), Table().HeaderCentre(count));
    EXPECT_EQ(RowNames(table), (std::vector<std::string>{"Object 4", "Object 3", "Object 2", "Object 1"}));
    Click(Table(), Table().HeaderCentre(count));
    EXPECT_EQ(RowNames(table), (std::vector<std::string>{"Object 1", "Object 2", "Object 3", "Object 4"}));
    EXPECT_FALSE(table.IsSortAscending());
}

TEST_F(DesktopTest, ClicksSelectRowsShiftExtendsAndCtrlToggles) {
    AddSession("S", 6);
    WMeasurementsView& view = OpenView();
    WMeasurementsSessionTable& table = *view.GetCurrentTable();
    auto selected = [&] { return table.GetSelector().GetSelectedRows(); };
    Click(Table(), Table().CellCentre(1, 1));
    EXPECT_EQ(selected(), (std::vector<SInt32>{1}));
    // Shift-click from row 1 to row 4 selects 1 through 4, Ctrl-click on row 2 removes only that
    // row, a plain click starts over at row 0, Shift+Down extends to row 1, and End alone moves a
    // single selection to the last row, 5.
    Click(Table(), Table().CellCentre(4, 2), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<SInt32>{1, 2, 3, 4}));
    Click(Table(), Table().CellCentre(2, 0), Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::vector<SInt32>{1, 3, 4}));
    Click(Table(), Table().CellCentre(0, 0));
    EXPECT_EQ(selected(), (std::vector<SInt32>{0}));
    QTest::keyClick(&Table(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<SInt32>{0, 1}));
    QTest::keyClick(&Table(), Qt::Key_End);
    EXPECT_EQ(selected(), (std::vector<SInt32>{5}));
    // The objects chosen are the view's selection.
    std::vector<UInt32> objects;
    view.GetSelectedObjects(objects);
    EXPECT_EQ(objects, (std::vector<UInt32>{5}));
}

TEST_F(DesktopTest, MenuItemsFollowTheSelectionAndCopyFillsTheClipboard) {
    AddSession("S", 3);
    WMeasurementsView& view = OpenView();
    QAction* copy = itsWindow->FindAction(kCmdEditCopy);
    QAction* unselect = itsWindow->FindAction(kCmdUnselectAll);
    QAction* clear = itsWindow->FindAction(kCmdEditClear);
    ASSERT_TRUE(copy && unselect && clear);
    EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));
    // Copy and Clear start disabled because nothing is selected yet.
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    Click(Table(), Table().CellCentre(1, 1));
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(clear->isEnabled());
    QApplication::clipboard()->clear();
    QTest::keySequence(itsWindow.get(), QKeySequence::Copy);
    if (QApplication::clipboard()->text().isEmpty()) copy->trigger();  // the platform may not route shortcuts
    QString expected = QString::fromStdString(view.GetCurrentTable()->GetClipboardText().ToUTF8());
    while (expected.endsWith(QChar(0))) expected.chop(1);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("Object 2")));
    unselect->trigger();
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(unselect->isEnabled());
    // Select All, then Clear deletes every object as one undo step named in the Edit menu.
    itsWindow->FindAction(kCmdEditSelectAll)->trigger();
    // Clearing every row is one undo step, and its name shows in the Undo item; triggering Undo
    // brings back all three rows.
    clear->trigger();
    EXPECT_EQ(view.GetCurrentTable()->GetRowCount(), 0);
    EXPECT_EQ(itsWindow->FindAction(kCmdEditUndo)->text(), QStringLiteral("&Undo Delete Measurements"));
    itsWindow->FindAction(kCmdEditUndo)->trigger();
    EXPECT_EQ(view.GetCurrentTable()->GetRowCount(), 3);
}

TEST_F(DesktopTest, TheStripSwitchesTablesAndTheMenuFollowsTheModules) {
    AddSession("S", 2);
    // While tracks is alive the track module is signed in, and the test expects the Track button
    // to be visible and a &Track item in the Measurements menu.
    StSignedInModule tracks(kTrackModuleSignature);
    WMeasurementsView& view = OpenView();
    // Strip controls are found by an object name made of control followed by the control ID.
    auto* summary = ViewWidget().GetStrip()->findChild<QToolButton*>(QStringLiteral("control%1").arg(kCtlSummaryButton));
    auto* track = ViewWidget().GetStrip()->findChild<QToolButton*>(QStringLiteral("control%1").arg(kCtlTrackButton));
    ASSERT_TRUE(summary && track);
    EXPECT_TRUE(track->isVisible());
    EXPECT_EQ(summary->toolTip(), QStringLiteral("Switch to Summary"));
    QTest::mouseClick(summary, Qt::LeftButton);
    EXPECT_EQ(view.GetCurrentTable(), &view.GetSummaryTable());
    EXPECT_EQ(Table().GetTable(), &view.GetSummaryTable());
    EXPECT_TRUE(summary->isChecked());
    EXPECT_TRUE(itsWindow->FindAction(kCmdShowSummary)->isChecked());
    QMenu* menu = itsWindow->FindMenu(QStringLiteral("Measurements"));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Track")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Extract Chart...")));
    // Running the command checks Track and unchecks Summary, so the two buttons act as a single
    // choice.
    itsWindow->RunCommand(kCmdShowTrack);
    EXPECT_TRUE(track->isChecked());
    EXPECT_FALSE(summary->isChecked());
}

TEST_F(DesktopTest, TheSessionComboSelectsAndDeleteAsksNothing) {
    // The comma operator runs both calls in order; Second, the later session, is the one the combo
    // shows first.
    AddSession("First", 2), AddSession("Second", 5);
    WMeasurementsView& view = OpenView();
    auto* combo = ViewWidget().GetStrip()->findChild<QComboBox*>(QStringLiteral("control%1").arg(kCtlSessionCombo));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Second"));
    QTest::keyClick(combo, Qt::Key_Up);  // activates the previous session
    // If the key does not reach the combo on this platform, the activated signal is emitted
    // directly so the rest of the test still starts from session 0.
    if (view.GetCurrentIndex() != 0) combo->activated(0);
    EXPECT_EQ(view.GetCurrentIndex(), 0);
    EXPECT_EQ(view.GetCurrentTable()->GetRowCount(), 2);
    auto* remove = ViewWidget().GetStrip()->findChild<QPushButton*>(QStringLiteral("control%1").arg(kCtlDeleteSession));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    QApplication::processEvents();
    // Deleting asks nothing: after one round of events First is gone, Second is current, and the
    // deletion is an undo step named Delete Session.
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Second"));
    EXPECT_EQ(itsWindow->FindAction(kCmdEditUndo)->text(), QStringLiteral("&Undo Delete Session"));
}

TEST_F(DesktopTest, RenameRunsAsAQtDialogBuiltFromItsTemplate) {
    const UInt32 session = AddSession("Old", 1);
    OpenView();
    bool seen = false;
    // RunCommand blocks in the modal dialog, so the checks run from a zero-delay timer that fires
    // inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename session"));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("control%1").arg(kCtlRenameEdit));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("Old"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("Old"));
        // The text starts fully selected, so typing replaces it; selectAll makes sure of that
        // before the keys are sent.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Renamed"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("control%1").arg(kIDOK)), Qt::LeftButton);
    });
    EXPECT_TRUE(itsWindow->RunCommand(kCmdRenameSession));
    EXPECT_TRUE(seen);
    EXPECT_EQ(XSampleDB::GetDB().GetSampleName(session), "Renamed");
    // Escape cancels: nothing changes and nothing is reported.
    QString reported;
    // Install returns the previous report handler, which is put back after the command; the
    // capture shows whether cancelling reports anything.
    auto previous = QtFailureReport::Install([&](QWidget*, const QString& text) { reported = text; });
    QTimer::singleShot(0, [&] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    itsWindow->RunCommand(kCmdRenameSession);
    QtFailureReport::Install(previous);
    EXPECT_EQ(XSampleDB::GetDB().GetSampleName(session), "Renamed");
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(DesktopTest, ColumnsMoveAndResizeByDraggingAndTheLayoutIsKept) {
    AddSession("S", 2);
    WMeasurementsView& view = OpenView();
    WMeasurementsSessionTable& table = *view.GetCurrentTable();
    const SInt32 count = ColumnOf(table, "Voxel Count");
    ASSERT_GT(count, 0);
    // Dragging the Voxel Count header onto column 0's header moves that column first.
    Drag(Table(), Table().HeaderCentre(count), Table().HeaderCentre(0));
    EXPECT_EQ(table.GetColumnHeading(0), "Voxel Count");
    const SInt32 before = table.GetColumnWidth(0);
    const QPoint border = Table().ColumnBorder(0);
    // Dragging the right border of column 0 by 40 pixels widens it by exactly 40.
    Drag(Table(), border, border + QPoint(40, 0));
    EXPECT_EQ(table.GetColumnWidth(0), before + 40);
    // A new table on the same session takes the stored order and width.
    WMeasurementsGeneralTable other;
    // A second table bound to the same session reads the order and width stored by the first.
    other.BindSession(table.GetSessionID(), itsImage);
    EXPECT_EQ(other.GetColumnHeading(0), "Voxel Count");
    EXPECT_EQ(other.GetColumnWidth(0), before + 40);
}

TEST_F(DesktopTest, TheLibraryPanelFollowsTheLibraryAndOpensViews) {
    AddSession("S", 1);
    // The window is made without OpenView, so no view and no tab exist until an item is activated.
    itsWindow = std::make_unique<QtMainWindow>();
    QTreeWidget* panel = itsWindow->GetLibraryPanel();
    auto find = [&](const QString& name) {
        const auto items = panel->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.front();
    };
    ASSERT_NE(find(QStringLiteral("S")), nullptr);
    AddSession("Later", 1);
    // The panel picks up the new session only once events have been processed.
    QApplication::processEvents();
    EXPECT_NE(find(QStringLiteral("Later")), nullptr);
    QTreeWidgetItem* image = find(QString::fromStdString(XSampleDB::GetDB().GetSampleName(itsImage)));
    ASSERT_NE(image, nullptr);
    emit panel->itemActivated(image, 0);
    EXPECT_EQ(itsWindow->GetTabs()->count(), 1);
    EXPECT_NE(dynamic_cast<WMeasurementsView*>(itsWindow->GetActiveView()), nullptr);
    // A second activation brings the open view forward, so the tab count stays at 1.
    emit panel->itemActivated(image, 0);  // the open view comes forward, no second tab
    EXPECT_EQ(itsWindow->GetTabs()->count(), 1);
    itsWindow->CloseAllViews();
    EXPECT_TRUE(XViewManager::GetManager().GetViews().empty());
}

TEST_F(DesktopTest, AHiddenTabCatchesUpWhenShownAgain) {
    AddSession("S", 1);
    WMeasurementsView& view = OpenView();
    auto* blank = new QWidget;
    // The tab widget takes ownership of blank, so it is not deleted here.
    itsWindow->GetTabs()->addTab(blank, QStringLiteral("other"));
    itsWindow->GetTabs()->setCurrentWidget(blank);
    EXPECT_FALSE(view.IsVisible());
    AddSession("Added", 1);
    // A change while the view is hidden only marks it stale; showing its tab again brings it up to
    // date, here with two sessions.
    EXPECT_TRUE(view.IsStale());
    itsWindow->GetTabs()->setCurrentIndex(0);
    EXPECT_FALSE(view.IsStale());
    EXPECT_EQ(view.GetSessionIDs().size(), 2u);
}

TEST_F(DesktopTest, DialogBindingKeepsWidgetsAndLogicInStep) {
    WRenameSessionDialog dialog("Name");
    QWidget container;
    QtDialogBinding binding(dialog, &container);
    // Attach builds widgets from the dialog's template inside container; the checks below show the
    // dialog and the widgets follow each other in both directions.
    binding.Attach();
    auto* edit = qobject_cast<QLineEdit*>(binding.GetWidget(kCtlRenameEdit));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Name"));
    dialog.SetItemText(kCtlRenameEdit, "Changed by the logic");
    EXPECT_EQ(edit->text(), QStringLiteral("Changed by the logic"));
    dialog.EnableItem(kIDOK, false);
    EXPECT_FALSE(binding.GetWidget(kIDOK)->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("!"));
    EXPECT_EQ(dialog.GetItemText(kCtlRenameEdit), "Changed by the logic!");
    // The OK button's geometry is the template rectangle converted by ToPixels.
    EXPECT_EQ(binding.GetWidget(kIDOK)->geometry(),
              QtDialogBinding::ToPixels(dialog.GetItem(kIDOK).itsSpec.itsRect));
}

TEST_F(DesktopTest, TheProgramWritesScreenshotsWithoutADisplay) {
    AddSession("Shown", 3);
    const std::filesystem::path library = XSampleDB::GetDB().GetPath();
    // The library is closed so the child program can open the same file.
    XSampleDB::CloseDefault();
    auto run = [&](const std::string& arguments) {
        // env -u removes QT_QPA_PLATFORM, so the program has to choose a platform itself and still
        // run without a display; stderr goes to err.txt for the failure messages.
        const std::string command = "env -u QT_QPA_PLATFORM " LM_BIN_DIR "/legacy-measurements-desktop --library '" +
                                    library.string() + "' " + arguments + " 2>" + (itsDir / "err.txt").string();
        const int status = std::system(command.c_str());
        // Returns the exit code, or -1 when the child did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::filesystem::path plain = itsDir / "plain.png", menu = itsDir / "menu.png";
    ASSERT_EQ(run("--show Shown --size 640x400 --screenshot '" + plain.string() + "'"), 0) << ReadFile(itsDir / "err.txt");
    ASSERT_EQ(run("--show Shown --size 640x400 --menu '&Measurements' --screenshot '" + menu.string() + "'"), 0);
    const QImage plainImage(QString::fromStdString(plain.string())), menuImage(QString::fromStdString(menu.string()));
    EXPECT_EQ(plainImage.size(), QSize(640, 400));
    EXPECT_EQ(menuImage.size(), QSize(640, 400));
    EXPECT_NE(plainImage, menuImage);  // the open menu covers part of the window
    struct Bad {
        std::string arguments;
        std::string message;
    };
    // Each bad command line must exit with 1 and name the offending option or sample in its error
    // text.
    for (const Bad& bad : {Bad{"--show Shown --table sideways --screenshot x.png", "--table"},
                           Bad{"--show Shown --size 10x10 --screenshot x.png", "--size"},
                           Bad{"--show Nothing --screenshot x.png", "Nothing"}}) {
        EXPECT_EQ(run(bad.arguments), 1) << bad.arguments;
        EXPECT_NE(ReadFile(itsDir / "err.txt").find(bad.message), std::string::npos) << ReadFile(itsDir / "err.txt");
    }
    // Reopening leaves TearDown an open library to close.
    XSampleDB::OpenDefault(library);
}
