// The hide/show columns dialog driven by a scripted runner: the rows and their
// checks, the layout order, Show All / Hide All, what OK stores and reports,
// and the table rebuilt from the stored choices.
#include "TablesFixture.h"
#include "ViewDialogs.h"
#include "WHideShowColumnsDialog.h"
#include "WMeasurementsGeneralTable.h"
#include "WMeasurementsTableLayout.h"
#include "XScriptedDialogRunner.h"
#include "XUndoSample.h"

using namespace tables_test;

namespace {

// Installs a scripted dialog runner before each test and binds a fresh table to a session with one
// object holding a Voxel Count and Mean on channels B and A.
class HideShowColumnsDialogTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        itsRunner = &XScriptedDialogRunner::Install();
        XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 4}, {"Mean", "B", 1}, {"Mean", "A", 2}});
        itsSession = AddSession("s", {a});
        itsTable.BindSession(itsSession, itsImage);
    }
    void TearDown() override {
        // Installing null removes the scripted runner, so later tests do not run dialogs through
        // it.
        XDialogRunner::Install(nullptr);
        TablesTest::TearDown();
    }

    // Runs the dialog on the table's choosable columns with `script`; answers (result, changed).
    std::pair<SInt32, bool> Open(const std::function<void(WDialog&)>& script) {
        // The script runs when DoModal shows the dialog. The pair holds the result and whether OK
        // stored any change.
        WHideShowColumnsDialog dialog(itsTable.GetChoosableColumns(), itsSession);
        itsRunner->Script(script);
        const SInt32 result = dialog.DoModal();
        return {result, dialog.HasChanged()};
    }

    static std::vector<std::string> Rows(const WDialog& d) {
        std::vector<std::string> rows;
        for (SInt32 i = 0; i < d.GetCount(kCtlColumnList); ++i)
            rows.push_back(d.GetListText(kCtlColumnList, i) + (d.GetItemCheck(kCtlColumnList, i) ? " +" : " -"));
        return rows;
    }

    // The stored choices, "name=value", for every display name of the session.
    std::vector<std::string> Stored() const {
        std::vector<std::string> stored;
        XSamplePrefsSaver prefs(itsSession);
        // Choices are kept per display name in the session's prefs, so both Mean channels share
        // one entry. The default 9 is never returned because only existing entries are read.
        for (const char* name : {"ID", "Name", "Color", "Voxel Count", "Mean"})
            if (prefs.EntryExists(WMeasurementsSessionTable::kHideShowColumnsSection, name))
                stored.push_back(std::string(name) + "=" +
                                 std::to_string(prefs.Read8Defaulted(WMeasurementsSessionTable::kHideShowColumnsSection,
                                                                     name, 9)));
        return stored;
    }

    XScriptedDialogRunner* itsRunner = nullptr;
    UInt32 itsSession = 0;
    WMeasurementsGeneralTable itsTable;
};

}  // namespace

TEST_F(HideShowColumnsDialogTest, WithoutStoredChoicesEveryColumnIsChecked) {
    const auto [result, changed] = Open([](WDialog& d) {
        EXPECT_EQ(d.GetTitle(), "Hide / Show Columns");
        // Both channels of Mean appear as separate rows with the same text.
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"ID +", "Name +", "Color +", "Voxel Count +", "Mean +", "Mean +"}));
        EXPECT_EQ(dynamic_cast<WHideShowColumnsDialog&>(d).GetCheckedItems(), (std::vector<SInt32>{0, 1, 2, 3, 4, 5}));
        d.SimulateClick(kIDOK);
    });
    EXPECT_EQ(result, kIDOK);
    EXPECT_FALSE(changed);
    // OK with nothing changed writes no entries at all.
    EXPECT_TRUE(Stored().empty());
}

TEST_F(HideShowColumnsDialogTest, OkWritesOnlyChangedChoicesAndReportsWhetherAnyChanged) {
    auto [result, changed] = Open([](WDialog& d) {
        d.SimulateItemCheck(kCtlColumnList, 2, 0);  // Color
        EXPECT_EQ(dynamic_cast<WHideShowColumnsDialog&>(d).GetCheckedItems(), (std::vector<SInt32>{0, 1, 3, 4, 5}));
        d.SimulateClick(kIDOK);
    });
    EXPECT_EQ(result, kIDOK);
    EXPECT_TRUE(changed);
    // Only the changed Color row is written, as 0, and the write is recorded as one undo step.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Color=0"}));
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Hide/Show Columns");

    // A later step on top; OK without changes adds none and writes nothing.
    {
        // Commits another undo step so the next OK can be seen not to add one.
        XUndoSample other("Other");
        XSamplePrefsSaver(itsImage).Write8("Test", "Key", 1);
        other.Commit();
    }
    std::tie(result, changed) = Open([](WDialog& d) {
        EXPECT_EQ(d.GetItemCheck(kCtlColumnList, 2), 0);
        d.SimulateClick(kIDOK);
    });
    EXPECT_EQ(result, kIDOK);
    EXPECT_FALSE(changed);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Color=0"}));
    // The undo name is still "Other", so an OK without changes added no step.
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Other");
}

TEST_F(HideShowColumnsDialogTest, HidingADisplayNameHidesItInEveryChannel) {
    auto [result, changed] = Open([](WDialog& d) {
        // The rows of one display name are one choice.
        d.SimulateItemCheck(kCtlColumnList, 5, 0);
        // Unchecking row 5 also unchecked row 4.
        EXPECT_EQ(d.GetItemCheck(kCtlColumnList, 4), 0);
        d.SimulateClick(kIDOK);
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Mean=0"}));
    itsTable.BindSession(itsSession, itsImage);
    // Rebinding reads the stored choice, so both Mean columns are gone.
    EXPECT_EQ(Headings(itsTable), (std::vector<std::string>{"ID", "Name", "Color", "Voxel Count"}));

    // A hidden column is still offered, unchecked, and can be shown again.
    std::tie(result, changed) = Open([](WDialog& d) {
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"ID +", "Name +", "Color +", "Voxel Count +", "Mean -", "Mean -"}));
        d.SimulateClick(kCtlShowAllColumns);
        d.SimulateClick(kIDOK);
    });
    EXPECT_TRUE(changed);
    // Show All overwrites the entry with 1 instead of removing it.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Mean=1"}));
}

TEST_F(HideShowColumnsDialogTest, RowsFollowTheStoredLayoutAndCancelWritesNothing) {
    XUserPrefsSaver prefs;
    WMeasurementsTableLayout layout(prefs, WMeasurementsSessionTable::GetLayoutSection());
    // This layout sits in the user prefs, not the session's, and sets only the row order.
    layout.Save({{"Mean", "B", 80}, {"Voxel Count", "", 70}});
    Open([](WDialog& d) {
        // Stored layout entries lead and the other columns follow in model order, so Mean on A
        // comes last.
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"Mean +", "Voxel Count +", "ID +", "Name +", "Color +", "Mean +"}));
        d.SimulateClick(kCtlHideAllColumns);
        EXPECT_TRUE(dynamic_cast<WHideShowColumnsDialog&>(d).GetCheckedItems().empty());
        d.SimulateClick(kIDCANCEL);
    });
    // Cancel after Hide All stores nothing.
    EXPECT_TRUE(Stored().empty());
}

TEST_F(HideShowColumnsDialogTest, TheCommandReportsAChangeOnlyOnOk) {
    itsRunner->Script([](WDialog& d) {
        d.SimulateItemCheck(kCtlColumnList, 3, 0);
        d.SimulateClick(kIDCANCEL);
    });
    // RunCommand reports false on Cancel even though a row was unchecked, and true when OK stored
    // a change.
    EXPECT_FALSE(WHideShowColumnsDialog::RunCommand(itsTable));
    itsRunner->Script([](WDialog& d) {
        d.SimulateItemCheck(kCtlColumnList, 3, 0);
        d.SimulateClick(kIDOK);
    });
    EXPECT_TRUE(WHideShowColumnsDialog::RunCommand(itsTable));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Voxel Count=0"}));
}

TEST_F(HideShowColumnsDialogTest, AFailedWriteEndsWithCancelAndStoresNothing) {
    // The session goes while the dialog is open.
    WHideShowColumnsDialog dialog(itsTable.GetChoosableColumns(), itsSession);
    itsRunner->Script([&](WDialog& d) {
        d.SimulateItemCheck(kCtlColumnList, 0, 0);
        d.SimulateItemCheck(kCtlColumnList, 1, 0);
        XSampleDB::GetDB().DeleteSample(itsSession);
        d.SimulateClick(kIDOK);
    });
    // Deleting the session makes the write on OK fail with an error; the dialog then holds Cancel
    // and reports no change.
    EXPECT_NE(ErrorOf([&] { dialog.RunModal(); }), 0);
    EXPECT_EQ(dialog.GetResult(), kIDCANCEL);
    EXPECT_FALSE(dialog.HasChanged());
}
