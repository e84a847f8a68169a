// The measurements view's dialog commands and joining, without a screen: each
// command opens its dialog on the view's session or selection, and OK changes
// what it should.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

#include "ViewDialogs.h"
#include "WChangeObjectColourDialog.h"
#include "WHideShowColumnsDialog.h"
#include "WMeasurementsView.h"
#include "WSessionArithmeticDialog.h"
#include "WViewDialogCommands.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XScriptedDialogRunner.h"
#include "XUserPrefsSaver.h"
#include "XViewManager.h"

namespace {
class ViewDialogCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and a per-process counter give each test its own folder, so parallel runs
        // and repeated tests never share a library file.
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-view-dialogs-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        // The image is the view's sample, and session samples are added under its sessions folder.
        XSampleDB& db = XSampleDB::OpenDefault(itsDir / "test.lmlib");
        itsImage = db.AddSample(std::make_unique<XDataFloat>("Image", 0.0), XSampleDB::kRoot, -1,
                                XSampleDB::kChildTypeNormal);
        itsFolder = XDataFolder::GetSessionsFolder(itsImage, true);
        itsRunner = &XScriptedDialogRunner::Install();
        RegisterViewDialogCommands();
        XUserPrefsSaver prefs;
        // Saved choices from earlier runs of the arithmetic dialog are removed so each test starts
        // from the dialog's defaults.
        prefs.RemoveEntry(WSessionArithmeticDialog::kPrefSection, WSessionArithmeticDialog::kPrefOperation);
        prefs.RemoveEntry(WSessionArithmeticDialog::kPrefSection, WSessionArithmeticDialog::kPrefSessionOne);
        prefs.RemoveEntry(WSessionArithmeticDialog::kPrefSection, WSessionArithmeticDialog::kPrefSessionTwo);
    }
    void TearDown() override {
        // Teardown undoes setup in reverse: command handlers and views go before the dialog runner
        // is uninstalled and the library closed, and the folder is removed last with failures
        // ignored through the error code.
        for (UInt32 command : {kCmdColumns, kCmdChangeColours, kCmdSessionArithmetic})
            WMeasurementsView::RemoveCommandHandler(command);
        XViewManager::GetManager().Clear();
        XDialogRunner::Install(nullptr);
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    UInt32 AddSession(const char* name) {
        auto session = std::make_unique<XDataMeasurementSession>(name);
        // Three objects with IDs 1 to 3, each a 2x2x1 box placed side by side along x, so each has
        // a voxel count of 4.
        for (int i = 0; i < 3; ++i) {
            XRegionMeasurementObject object(i + 1, XString("Object " + std::to_string(i + 1)),
                                            X3DRegion(X3DRect(2 * i, 0, 0, 2 * i + 2, 2, 1)));
            object.SetValue(4.0, "Voxel Count", "");
            session->AddRow(object);
        }
        // The session is added as a derived child of the image's sessions folder; its sample ID is
        // returned for later lookups.
        return XSampleDB::GetDB().AddSample(std::move(session), itsFolder, -1, XSampleDB::kChildTypeDerived);
    }

    WMeasurementsView& OpenView() {
        XView* view = XViewManager::GetManager().AddView(std::make_unique<WMeasurementsView>(), itsImage);
        // A reference dynamic_cast throws std::bad_cast rather than returning null if the view is
        // of another type.
        return dynamic_cast<WMeasurementsView&>(*view);
    }

    static std::vector<std::string> Headings(const WMeasurementsSessionTable& table) {
        std::vector<std::string> headings;
        for (SInt32 c = 0; c < table.GetColumnCount(); ++c) headings.push_back(table.GetColumnHeading(c));
        return headings;
    }

    std::filesystem::path itsDir;
    UInt32 itsImage = 0, itsFolder = 0;
    XScriptedDialogRunner* itsRunner = nullptr;
};
}  // namespace

TEST_F(ViewDialogCommandsTest, ColumnsHidesAColumnOfTheShownSession) {
    AddSession("A");
    WMeasurementsView& view = OpenView();
    ASSERT_TRUE(view.GetCommandStatus(kCmdColumns).itsEnabled);
    // The script runs when the command opens its dialog: list item 3 is the Voxel Count column,
    // and unchecking it before OK hides that column.
    itsRunner->ScriptFor<WHideShowColumnsDialog>([](WHideShowColumnsDialog& d) {
        ASSERT_EQ(d.GetListText(kCtlColumnList, 3), "Voxel Count");
        d.SimulateItemCheck(kCtlColumnList, 3, 0);
        d.SimulateClick(kIDOK);
    });
    ASSERT_TRUE(view.DoCommand(kCmdColumns));
    // Exactly one dialog was run for the command.
    EXPECT_EQ(itsRunner->GetRuns().size(), 1u);
    EXPECT_EQ(Headings(view.GetObjectsTable()), (std::vector<std::string>{"ID", "Name", "Color"}));
}

TEST_F(ViewDialogCommandsTest, ChangeColoursRecoloursTheSelectedObjects) {
    const UInt32 session = AddSession("A");
    WMeasurementsView& view = OpenView();
    // The command is enabled only while objects are selected in the table.
    EXPECT_FALSE(view.GetCommandStatus(kCmdChangeColours).itsEnabled);  // nothing selected
    view.GetObjectsTable().SelectObjects({2, 0});
    ASSERT_TRUE(view.GetCommandStatus(kCmdChangeColours).itsEnabled);
    itsRunner->ScriptFor<WChangeObjectColourDialog>([](WChangeObjectColourDialog& d) {
        d.SimulateClick(kCtlRainbowColours);
        d.SimulateClick(kIDOK);
    });
    ASSERT_TRUE(view.DoCommand(kCmdChangeColours));
    XDBGetSample<XDataMeasurementSession> changed(session);
    // After the rainbow choice row 0 is pure red and row 2 carries the colour for wavelength 550.
    EXPECT_EQ(changed->GetRow(0)->GetColour(), XARGB32Colour(255, 255, 0, 0));
    XARGB32Colour green(255, 0, 0, 0);
    green.SetWavelength(550);
    EXPECT_EQ(changed->GetRow(2)->GetColour(), green);
    // The recolouring is recorded as one undoable step under this name.
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Change Object Colors");
}

TEST_F(ViewDialogCommandsTest, SessionArithmeticPerformsTheChosenOperationOnOk) {
    AddSession("A"), AddSession("B");
    WMeasurementsView& view = OpenView();
    ASSERT_TRUE(view.GetCommandStatus(kCmdSessionArithmetic).itsEnabled);
    // Cancel returns from the command without adding a session.
    itsRunner->ScriptFor<WSessionArithmeticDialog>([](WSessionArithmeticDialog& d) { d.SimulateClick(kIDCANCEL); });
    ASSERT_TRUE(view.DoCommand(kCmdSessionArithmetic));
    EXPECT_EQ(view.GetSessionIDs().size(), 2u);

    itsRunner->ScriptFor<WSessionArithmeticDialog>([](WSessionArithmeticDialog& d) {
        // With sessions A and B present, the first session list offers both.
        EXPECT_EQ(d.GetCount(kCtlArithmeticSessionOne), 2);
        d.SimulateClick(kIDOK);
    });
    ASSERT_TRUE(view.DoCommand(kCmdSessionArithmetic));
    ASSERT_EQ(view.GetSessionIDs().size(), 3u);
    // OK with the default choices adds a third session named after the two inputs.
    EXPECT_EQ(XSampleDB::GetDB().GetSampleName(view.GetSessionIDs()[2]), "\"A\" merged with \"B\"");
}

TEST_F(ViewDialogCommandsTest, JoinObjectsJoinsTheSelectionIntoOneNewObject) {
    const UInt32 session = AddSession("A");
    WMeasurementsView& view = OpenView();
    EXPECT_FALSE(view.GetCommandStatus(kCmdJoinObjects).itsEnabled);
    view.GetObjectsTable().SelectObjects({0, 1});
    ASSERT_TRUE(view.GetCommandStatus(kCmdJoinObjects).itsEnabled);
    // Joining runs without a dialog and keeps the original rows, appending the joined object as
    // row 3.
    ASSERT_TRUE(view.DoCommand(kCmdJoinObjects));
    XDBGetSample<XDataMeasurementSession> joined(session);
    ASSERT_EQ(joined->GetRowCount(), 4u);
    EXPECT_EQ(joined->GetRow(3)->GetName(), "Joined Region 1");
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Join Objects");
}
