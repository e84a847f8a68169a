// The measurements view without a screen: session choice and its memory per
// image sample, refreshing on library changes (also while hidden), the menu
// with and without the track and chart modules, command enabling, export,
// copy, rename and delete.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "ErrorOf.h"
#include "ModuleDialogs.h"
#include "WMeasurementsView.h"
#include "WMeasurementsViewStrategy.h"
#include "XClipboard.h"
#include "XCommandIDs.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XException.h"
#include "XFileDialog.h"
#include "XImageImporter.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XSamplePrefsSaver.h"
#include "XScriptedDialogRunner.h"
#include "XSignatureModule.h"
#include "XTiffWriter.h"
#include "XViewManager.h"

namespace {
// Each test gets a fresh library holding a float "Image" sample with a derived session folder,
// plus scripted dialog and file-dialog replacements so commands that would ask the user run
// without a screen.
class MeasurementsViewTest : public testing::Test {
protected:
    void SetUp() override {
        // An atomic counter together with the process ID keeps the directory names of tests and
        // parallel runs apart.
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-view-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        XSampleDB& db = XSampleDB::OpenDefault(itsDir / "test.lmlib");
        itsImage = db.AddSample(std::make_unique<XDataFloat>("Image", 0.0), XSampleDB::kRoot, -1,
                                XSampleDB::kChildTypeNormal);
        // Sessions are added under this derived folder, and GetSessionIDs(itsImage) finds them
        // there.
        itsFolder = db.AddSample(std::make_unique<XDataFolder>(XDataMeasurementSession::kSessionFolderName), itsImage,
                                 -1, XSampleDB::kChildTypeDerived);
        // Both scripted replacements are removed again in TearDown by installing nullptr.
        itsRunner = &XScriptedDialogRunner::Install();
        itsFiles = &XScriptedFileDialog::Install();
    }
    void TearDown() override {
        // Views are cleared before the library closes, so no view is left holding sample IDs of a
        // closed library.
        XViewManager::GetManager().Clear();
        XDialogRunner::Install(nullptr);
        XFileDialog::Install(nullptr);
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // Adds a session with the given number of region objects under the image's folder and returns
    // the new sample ID. Voxel Count is 10*(objects-i), e.g. 30, 20, 10 for three objects, so
    // values fall as rows rise and sorting becomes visible.
    UInt32 AddSession(const char* name, int objects = 3) {
        auto session = std::make_unique<XDataMeasurementSession>(name);
        for (int i = 0; i < objects; ++i) {
            XRegionMeasurementObject object(i + 1, XString("Object " + std::to_string(i + 1)),
                                            X3DRegion(X3DRect(0, 0, 0, 2, 2, 1)));
            object.SetValue(10.0 * (objects - i), "Voxel Count", "");
            session->AddRow(object);
        }
        return XSampleDB::GetDB().AddSample(std::move(session), itsFolder, -1, XSampleDB::kChildTypeDerived);
    }

    // The manager owns the view; the reference stays valid until CloseView or the Clear in
    // TearDown.
    WMeasurementsView& OpenView() {
        XView* view = XViewManager::GetManager().AddView(std::make_unique<WMeasurementsView>(), itsImage);
        return dynamic_cast<WMeasurementsView&>(*view);
    }

    // Collects the command of every item of the first view menu in order, zero entries included,
    // so a whole layout can be compared in one step.
    static std::vector<UInt32> MenuCommands(WMeasurementsView& view) {
        std::vector<UInt32> commands;
        const std::vector<XMenu> menus = view.GetViewMenus();
        for (const XMenuItem& item : menus.at(0).itsItems) commands.push_back(item.itsCommand);
        return commands;
    }

    // Read in binary mode so the \r\n line ends are compared byte for byte.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path itsDir;
    UInt32 itsImage = 0, itsFolder = 0;
    XScriptedDialogRunner* itsRunner = nullptr;
    XScriptedFileDialog* itsFiles = nullptr;
};
}  // namespace

TEST_F(MeasurementsViewTest, RemembersTheLastSessionOfTheImageAndFallsBackToTheLast) {
    // The Gone session is added and then deleted so that its ID can be remembered while no longer
    // existing.
    const UInt32 first = AddSession("First"), second = AddSession("Second"), third = AddSession("Third");
    const UInt32 gone = AddSession("Gone");
    XSampleDB::GetDB().DeleteSample(gone);
    struct Case {
        const char* name;
        std::optional<UInt32> remembered;
        UInt32 expected;
    };
    // With nothing remembered, or with a deleted session remembered, the view falls back to the
    // last session, Third; a live remembered ID is shown as it is.
    for (const Case& c : {Case{"none", std::nullopt, third}, Case{"first", first, first},
                          Case{"second", second, second}, Case{"a deleted session", gone, third}}) {
        SCOPED_TRACE(c.name);
        XSamplePrefsSaver prefs(itsImage);
        // The preference is written, or removed, on the image sample before the view opens,
        // because the choice is read when the view is opened.
        if (c.remembered) prefs.Write32(kEmptyString, WMeasurementsView::kLastSessionKey, *c.remembered);
        else prefs.RemoveEntry(kEmptyString, WMeasurementsView::kLastSessionKey);
        WMeasurementsView& view = OpenView();
        EXPECT_EQ(view.GetSessionID(), c.expected);
        EXPECT_EQ(view.GetObjectsTable().GetSessionID(), c.expected);
        EXPECT_EQ(view.GetSummaryTable().GetSessionID(), c.expected);
        EXPECT_EQ(view.GetSessionControls().GetItemText(kCtlSessionCombo),
                  XSampleDB::GetDB().GetSampleName(c.expected));
        // The choice is remembered for the next view.
        EXPECT_EQ(XSamplePrefsSaver(itsImage).Read32(kEmptyString, WMeasurementsView::kLastSessionKey, 0), c.expected);
        XViewManager::GetManager().CloseView(&view);
    }
}

TEST_F(MeasurementsViewTest, DeletingTheShownSessionSelectsTheSamePositionOrTheNewLast) {
    struct Case {
        SInt32 shown;
        SInt32 expectedIndex;
        const char* expectedName;
    };
    // Deleting index 0 shows B at 0 and index 1 shows C at 1, so the same position is kept;
    // deleting the last, index 2, moves to the new last, B at 1.
    for (const Case& c : {Case{0, 0, "B"}, Case{1, 1, "C"}, Case{2, 1, "B"}}) {
        SCOPED_TRACE(c.shown);
        // Sessions left over from the previous case are deleted so that each case starts with
        // exactly A, B and C.
        for (UInt32 id : XDataMeasurementSession::GetSessionIDs(itsImage)) XSampleDB::GetDB().DeleteSample(id);
        AddSession("A"), AddSession("B"), AddSession("C");
        WMeasurementsView& view = OpenView();
        view.GetSessionControls().SimulateSelect(kCtlSessionCombo, c.shown);
        ASSERT_EQ(view.GetCurrentIndex(), c.shown);
        // DoCommand returns true when the command was enabled and ran.
        ASSERT_TRUE(view.DoCommand(kCmdDeleteSession));
        EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Delete Session");
        EXPECT_EQ(view.GetSessionIDs().size(), 2u);
        EXPECT_EQ(view.GetCurrentIndex(), c.expectedIndex);
        EXPECT_EQ(XSampleDB::GetDB().GetSampleName(view.GetSessionID()), c.expectedName);
        XViewManager::GetManager().CloseView(&view);
    }
}

TEST_F(MeasurementsViewTest, WithoutSessionsTheControlsAreDisabledAndTheTablesShowNone) {
    AddSession("Only");
    WMeasurementsView& view = OpenView();
    ASSERT_NE(view.GetSessionID(), 0u);
    view.DoCommand(kCmdDeleteSession);
    // With no session left, the session ID is 0, and the same 0 reaches all three tables.
    EXPECT_EQ(view.GetSessionID(), 0u);
    WSessionControls& controls = view.GetSessionControls();
    for (SInt32 id : {kCtlSessionCombo, kCtlDeleteSession, kCtlObjectsButton, kCtlTrackButton, kCtlSummaryButton})
        EXPECT_FALSE(controls.IsItemEnabled(id)) << id;
    EXPECT_EQ(controls.GetCount(kCtlSessionCombo), 0);
    EXPECT_EQ(view.GetObjectsTable().GetSessionID(), 0u);
    EXPECT_EQ(view.GetTrackTable().GetSessionID(), 0u);
    EXPECT_EQ(view.GetSummaryTable().GetSessionID(), 0u);
    for (UInt32 command : {kCmdRenameSession, kCmdDeleteSession, kCmdAutosizeColumns, kCmdExport, kCmdEditSelectAll,
                           kCmdShowObjects, kCmdShowSummary})
        EXPECT_FALSE(view.GetCommandStatus(command).itsEnabled) << command;
    // A disabled command is not run, and DoCommand returns false.
    EXPECT_FALSE(view.DoCommand(kCmdDeleteSession));  // disabled: not run
}

TEST_F(MeasurementsViewTest, AChangeWhileHiddenIsAppliedAtActivation) {
    AddSession("One");
    WMeasurementsView& view = OpenView();
    // A visible view is not stale after opening.
    EXPECT_FALSE(view.IsStale());
    // While the view is hidden, a library change only marks the view stale, and its session list
    // keeps the old single entry.
    view.SetVisible(false);
    const UInt32 added = AddSession("Two");
    EXPECT_TRUE(view.IsStale());
    EXPECT_EQ(view.GetSessionIDs().size(), 1u);
    view.SetVisible(true);
    // Activation applies the pending change, after the view has been made visible again.
    view.ViewActivatedSelf();
    EXPECT_FALSE(view.IsStale());
    EXPECT_EQ(view.GetSessionIDs(), XDataMeasurementSession::GetSessionIDs(itsImage));
    EXPECT_EQ(view.GetSessionControls().GetCount(kCtlSessionCombo), 2);
    // The new session would be the fallback as the last one, but the session already shown stays
    // selected.
    EXPECT_NE(view.GetSessionID(), added);  // the shown session stays
}

TEST_F(MeasurementsViewTest, SessionsOfOtherSamplesDoNotRefreshTheView) {
    AddSession("Mine");
    WMeasurementsView& view = OpenView();
    const UInt32 otherImage = XSampleDB::GetDB().AddSample(std::make_unique<XDataFloat>("Other", 0.0),
                                                           XSampleDB::kRoot, -1, XSampleDB::kChildTypeNormal);
    const UInt32 otherFolder = XSampleDB::GetDB().AddSample(
        std::make_unique<XDataFolder>(XDataMeasurementSession::kSessionFolderName), otherImage, -1,
        XSampleDB::kChildTypeDerived);
    view.SetVisible(false);
    XSampleDB::GetDB().AddSample(std::make_unique<XDataMeasurementSession>("Theirs"), otherFolder, -1,
                                 XSampleDB::kChildTypeDerived);
    // A session added under another image's folder does not mark this view stale, even while it is
    // hidden.
    EXPECT_FALSE(view.IsStale());
}

TEST_F(MeasurementsViewTest, MenuAndTrackButtonFollowTheTrackAndChartModules) {
    AddSession("S");
    // Zero entries appear in the expected layout just as GetViewMenus returns them.
    const std::vector<UInt32> base{kCmdShowObjects, kCmdShowSummary, 0, kCmdAutosizeColumns, 0, kCmdJoinObjects,
                                   kCmdChangeColours, kCmdFeedbackOptions, kCmdColumns, 0, kCmdRenameSession,
                                   kCmdDeleteSession, 0, kCmdSessionArithmetic};
    {
        WMeasurementsView& view = OpenView();
        EXPECT_EQ(MenuCommands(view), base);
        EXPECT_EQ(view.GetViewMenus().at(0).itsTitle, "&Measurements");
        // Without the track module, the track button is hidden and the summary button takes the
        // track button's left edge from the registered dialog template.
        EXPECT_FALSE(view.GetSessionControls().IsItemVisible(kCtlTrackButton));
        // The summary button moved into the track button's place.
        EXPECT_EQ(view.GetSessionControls().GetItem(kCtlSummaryButton).itsSpec.itsRect.itsLeft,
                  XDialogTemplateRegistry::Get().Find(kDlgSessionControls)->FindControl(kCtlTrackButton)->itsRect.itsLeft);
        EXPECT_FALSE(view.GetCommandStatus(kCmdShowTrack).itsEnabled);
        XViewManager::GetManager().CloseView(&view);
    }
    // Both module signatures stay signed in for the rest of the test, and a new view is opened to
    // pick them up.
    StSignedInModule tracks(kTrackModuleSignature), charts(kChartModuleSignature);
    WMeasurementsView& view = OpenView();
    std::vector<UInt32> full = base;
    // Track goes right after Objects, and the chart commands are added at the end after a zero
    // entry.
    full.insert(full.begin() + 1, kCmdShowTrack);
    full.insert(full.end(), {0, kCmdExtractChart, kCmdChartTracks});
    EXPECT_EQ(MenuCommands(view), full);
    EXPECT_TRUE(view.GetSessionControls().IsItemVisible(kCtlTrackButton));
    // The menus are copied into a local, because FindCommand returns a pointer into them and each
    // call builds new menus.
    const std::vector<XMenu> menus = view.GetViewMenus();  // the menus are built anew on each call
    const XMenuItem* track = menus.at(0).FindCommand(kCmdShowTrack);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->itsText, "&Track");
    EXPECT_EQ(track->itsStatus, "Switch to Track");
    EXPECT_TRUE(track->itsRadio);
    // Switching tables updates the radio buttons and the checked state of the commands together.
    ASSERT_TRUE(view.DoCommand(kCmdShowTrack));
    EXPECT_EQ(view.GetCurrentTable(), &view.GetTrackTable());
    EXPECT_EQ(view.GetSessionControls().GetCheck(kCtlTrackButton), 1);
    EXPECT_EQ(view.GetSessionControls().GetCheck(kCtlObjectsButton), 0);
    EXPECT_TRUE(view.GetCommandStatus(kCmdShowTrack).itsChecked);
    EXPECT_FALSE(view.GetCommandStatus(kCmdShowObjects).itsChecked);
}

TEST_F(MeasurementsViewTest, TableButtonsAndSelectionCommandsFollowTheState) {
    AddSession("S", 4);
    WMeasurementsView& view = OpenView();
    // The summary table is shown first to check that Clear is disabled there.
    view.GetSessionControls().SimulateClick(kCtlSummaryButton);
    EXPECT_EQ(view.GetCurrentTable(), &view.GetSummaryTable());
    EXPECT_FALSE(view.GetCommandStatus(kCmdEditClear).itsEnabled);  // the summary cannot delete
    view.GetSessionControls().SimulateClick(kCtlObjectsButton);
    WMeasurementsSessionTable& table = *view.GetCurrentTable();
    ASSERT_EQ(&table, &view.GetObjectsTable());
    // With no cells selected, every selection command is disabled, and only Select All is enabled.
    for (UInt32 command : {kCmdEditCopy, kCmdEditCut, kCmdEditClear, kCmdUnselectAll, kCmdReverseSelection})
        EXPECT_FALSE(view.GetCommandStatus(command).itsEnabled) << command;
    EXPECT_TRUE(view.GetCommandStatus(kCmdEditSelectAll).itsEnabled);
    EXPECT_TRUE(view.DoCommand(kCmdEditSelectAll));
    for (UInt32 command : {kCmdEditCopy, kCmdEditCut, kCmdEditClear, kCmdUnselectAll, kCmdReverseSelection})
        EXPECT_TRUE(view.GetCommandStatus(command).itsEnabled) << command;
    // Reversing a full selection leaves nothing selected.
    view.DoCommand(kCmdReverseSelection);
    EXPECT_FALSE(table.HasSelectedCells());
    // Row 1 is the second row, Object 2, so the copied text holds Object 2 but not Object 3.
    table.GetSelector().SelectRow(1);
    view.DoCommand(kCmdEditCopy);
    EXPECT_EQ(XClipboard::Get().GetText(), table.GetClipboardText());
    EXPECT_NE(XClipboard::Get().GetText().find("Object 2"), std::string::npos);
    EXPECT_EQ(XClipboard::Get().GetText().find("Object 3"), std::string::npos);
    // Clear deletes the selected object as one undo step, and the objects table is rebound to the
    // changed session, so 4 rows become 3.
    view.DoCommand(kCmdEditClear);
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Delete Measurements");
    EXPECT_EQ(view.GetObjectsTable().GetRowCount(), 3);  // the view rebound after the change
    view.DoCommand(kCmdUnselectAll);
    EXPECT_FALSE(view.GetCommandStatus(kCmdEditCopy).itsEnabled);
}

TEST_F(MeasurementsViewTest, ExportStartsWithALineBreakAndACancelWritesNothing) {
    AddSession("Export me", 2);
    WMeasurementsView& view = OpenView();
    const std::filesystem::path tab = itsDir / "out.txt", comma = itsDir / "out.csv", cancelled = itsDir / "no.txt";
    // Answers are used in order: a tab file, a comma file, and an empty path that acts as a
    // cancel.
    itsFiles->Answer(tab);
    itsFiles->Answer(comma);
    itsFiles->Answer({});
    ASSERT_TRUE(view.DoCommand(kCmdExport));
    view.DoCommand(kCmdExport);
    view.DoCommand(kCmdExport);
    ASSERT_EQ(itsFiles->GetRequests().size(), 3u);
    // The save dialog is titled with the session name and offers two filters.
    EXPECT_EQ(itsFiles->GetRequests()[0].itsTitle, "Export me");
    EXPECT_TRUE(itsFiles->GetRequests()[0].itsSave);
    ASSERT_EQ(itsFiles->GetRequests()[0].itsFilters.size(), 2u);
    const std::string text = ReadFile(tab), csv = ReadFile(comma);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(0, 2), "\r\n");
    // The first line after the leading \r\n holds a tab, so the .txt export is tab separated.
    EXPECT_EQ(text.substr(2, text.find("\r\n", 2) - 2).find('\t') != std::string::npos, true);
    // The CSV export starts with \r\n followed by a quoted field, and its fields are joined by ","
    // between quotes.
    EXPECT_EQ(csv.substr(0, 3), "\r\n\"");
    EXPECT_NE(csv.find("\",\""), std::string::npos);
    // The cancelled export leaves no file on disk.
    EXPECT_FALSE(std::filesystem::exists(cancelled));
}

TEST_F(MeasurementsViewTest, ExportToAnUnwritablePlaceFailsAndLeavesNoFile) {
    AddSession("S", 2);
    WMeasurementsView& view = OpenView();
    // The parent folder does not exist, so opening the file fails; the command throws and no file
    // is created.
    const std::filesystem::path bad = itsDir / "missing-folder" / "out.txt";
    itsFiles->Answer(bad);
    EXPECT_THROW(view.DoCommand(kCmdExport), XException);
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(MeasurementsViewTest, RenameIsOneUndoStepAndCancelChangesNothing) {
    const UInt32 session = AddSession("Old name");
    WMeasurementsView& view = OpenView();
    // The script checks that the edit field opens with the whole name, 0 to 8 for the eight
    // characters of "Old name", selected and focused, then enters the new name and clicks OK.
    itsRunner->Script([](WDialog& d) {
        EXPECT_EQ(d.GetItemText(kCtlRenameEdit), "Old name");
        EXPECT_EQ(d.GetItem(kCtlRenameEdit).itsSelStart, 0);
        EXPECT_EQ(d.GetItem(kCtlRenameEdit).itsSelEnd, 8);
        EXPECT_EQ(d.GetFocusItem(), kCtlRenameEdit);
        d.SimulateEdit(kCtlRenameEdit, "New name");
        d.SimulateClick(kIDOK);
    });
    ASSERT_TRUE(view.DoCommand(kCmdRenameSession));
    EXPECT_EQ(XSampleDB::GetDB().GetSampleName(session), "New name");
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Rename Session");
    EXPECT_EQ(view.GetSessionControls().GetListText(kCtlSessionCombo, 0), "New name");
    itsRunner->Script([](WDialog& d) {
        d.SimulateEdit(kCtlRenameEdit, "Dropped");
        d.SimulateClick(kIDCANCEL);
    });
    // A cancel comes back from DoCommand as an XException with kErrUserCancelled, and the name
    // stays unchanged.
    EXPECT_EQ(ErrorOf([&] { view.DoCommand(kCmdRenameSession); }), kErrUserCancelled);
    EXPECT_EQ(XSampleDB::GetDB().GetSampleName(session), "New name");
    // One Undo restores the old name, so the rename was a single undo step.
    XSampleDB::GetDB().Undo();
    EXPECT_EQ(XSampleDB::GetDB().GetSampleName(session), "Old name");
}

TEST_F(MeasurementsViewTest, DialogCommandsNeedTheirHandlers) {
    AddSession("A"), AddSession("B");
    WMeasurementsView& view = OpenView();
    // A dialog command is disabled until a handler is registered for its command ID.
    EXPECT_FALSE(view.GetCommandStatus(kCmdSessionArithmetic).itsEnabled);
    int runs = 0;
    WMeasurementsView::SetCommandHandler(kCmdSessionArithmetic, {nullptr, [&](WMeasurementsView&) { ++runs; }});
    EXPECT_TRUE(view.GetCommandStatus(kCmdSessionArithmetic).itsEnabled);
    EXPECT_TRUE(view.DoCommand(kCmdSessionArithmetic));
    EXPECT_EQ(runs, 1);
    // Handlers are held statically, so each one is removed here to keep it from reaching other
    // tests.
    WMeasurementsView::RemoveCommandHandler(kCmdSessionArithmetic);
    XSampleDB::GetDB().DeleteSample(XDataMeasurementSession::GetSessionIDs(itsImage).front());
    WMeasurementsView::SetCommandHandler(kCmdSessionArithmetic, {nullptr, [&](WMeasurementsView&) { ++runs; }});
    // Even with a handler registered, session arithmetic needs at least two sessions.
    EXPECT_FALSE(view.GetCommandStatus(kCmdSessionArithmetic).itsEnabled);  // one session is not enough
    WMeasurementsView::RemoveCommandHandler(kCmdSessionArithmetic);
}

TEST_F(MeasurementsViewTest, HeaderClicksSortAndASecondClickReverses) {
    AddSession("S", 3);
    WMeasurementsView& view = OpenView();
    WMeasurementsSessionTable& table = *view.GetCurrentTable();
    SInt32 volume = -1;
    for (SInt32 c = 0; c < table.GetColumnCount(); ++c)
        if (table.GetColumnHeading(c) == "Voxel Count") volume = c;
    ASSERT_GE(volume, 0);
    // Maps display row 0 through GetObjectIndex to the stored row, so the name shows the sort
    // order rather than the storage order.
    auto firstName = [&] {
        XDBGetSample<XDataMeasurementSession> session(table.GetSessionID());
        return std::string(session->GetRow(table.GetObjectIndex(0))->GetName());
    };
    // Voxel counts are 30, 20 and 10 for objects 1 to 3, so ascending order puts Object 3 first;
    // the second click reverses the order.
    table.HeaderClicked(volume);  // volumes 30, 20, 10: ascending puts object 3 first
    EXPECT_EQ(firstName(), "Object 3");
    EXPECT_TRUE(table.IsSortAscending());
    table.HeaderClicked(volume);
    EXPECT_EQ(firstName(), "Object 1");
    EXPECT_FALSE(table.IsSortAscending());
}

TEST_F(MeasurementsViewTest, TheStrategyFitsImageSamplesWithSessions) {
    const X3DRect box(0, 0, 0, 4, 4, 1);
    auto volume = XVolume::MakeOwned(box, XVoxelType::kUInt8);
    // A single 4 by 4 by 1 volume gives an image sample with one timepoint and one channel.
    XTiffWriter::WriteHyperstack(itsDir / "image.tif", {{volume.get()}}, XTiffWriter::Options{});
    const UInt32 image = XImageImporter::Import(itsDir / "image.tif");
    WMeasurementsViewStrategy strategy;
    // An image qualifies only once it has a session, and then at kPriority; a float sample with
    // sessions still gets 0.
    EXPECT_EQ(strategy.CanViewSample(image), 0u);  // no sessions yet
    const UInt32 folder = XSampleDB::GetDB().AddSample(
        std::make_unique<XDataFolder>(XDataMeasurementSession::kSessionFolderName), image, -1,
        XSampleDB::kChildTypeDerived);
    XSampleDB::GetDB().AddSample(std::make_unique<XDataMeasurementSession>("S"), folder, -1,
                                 XSampleDB::kChildTypeDerived);
    EXPECT_EQ(strategy.CanViewSample(image), WMeasurementsViewStrategy::kPriority);
    AddSession("Not an image");
    EXPECT_EQ(strategy.CanViewSample(itsImage), 0u);  // the float sample is no image
    // CreateView returns an owning pointer, and the temporary view is destroyed at the end of this
    // statement.
    EXPECT_NE(dynamic_cast<WMeasurementsView*>(strategy.CreateView().get()), nullptr);
}
