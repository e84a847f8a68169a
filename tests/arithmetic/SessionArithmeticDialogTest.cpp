// The session arithmetic dialog driven as a user would, by a scripted runner:
// lists and preselection from the preferences, the description texts, the
// handlers, what OK stores and what "&Calculate" performs.
#include "ArithmeticFixture.h"
#include "ViewDialogs.h"
#include "WSessionArithmeticDialog.h"
#include "XScriptedDialogRunner.h"
#include "XUserPrefsSaver.h"

using namespace arithmetic_test;

namespace {

// Installs a scripted runner so that DoModal runs the test's script instead of waiting for a user.
// It also removes the three stored choices, so each test starts as if nothing had been chosen
// before.
class SessionArithmeticDialogTest : public ArithmeticTest {
protected:
    void SetUp() override {
        ArithmeticTest::SetUp();
        // The pointer to the installed runner is kept so that tests can set scripts and read the
        // recorded control changes.
        itsRunner = &XScriptedDialogRunner::Install();
        for (const XString* key : {&WSessionArithmeticDialog::kPrefSessionOne,
                                   &WSessionArithmeticDialog::kPrefSessionTwo, &WSessionArithmeticDialog::kPrefOperation})
            itsPrefs.RemoveEntry(WSessionArithmeticDialog::kPrefSection, *key);
    }
    void TearDown() override {
        // The installed runner is cleared before the base teardown, so no script outlives this
        // test.
        XDialogRunner::Install(nullptr);
        ArithmeticTest::TearDown();
    }

    void Store(const XString& key, UInt32 value) { itsPrefs.Write32(WSessionArithmeticDialog::kPrefSection, key, value); }
    bool Stored(const XString& key) const {
        return itsPrefs.EntryExists(WSessionArithmeticDialog::kPrefSection, key);
    }
    // An absent entry reads as 0.
    UInt32 Read(const XString& key) const { return itsPrefs.Read32(WSessionArithmeticDialog::kPrefSection, key, 0); }

    // Opens the dialog on a fresh helper, lets `script` act, and answers the result.
    SInt32 Open(const std::function<void(WDialog&, XArithmeticHelper&)>& script) {
        // With true the helper offers the four operations, and it lists the sessions of the top
        // view's sample.
        XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), true);
        // The dialog holds the helper, which is declared first and so outlives it.
        WSessionArithmeticDialog dialog(helper);
        // The script captures helper by reference and runs while DoModal is active, so it sees the
        // dialog's live state.
        itsRunner->Script([&](WDialog& d) { script(d, helper); });
        return dialog.DoModal();
    }

    // Each entry is followed by "|", so expected strings end in "|" and an empty list gives "".
    static XString Lines(const WDialog& dialog, SInt32 list) {
        XString all;
        for (SInt32 i = 0; i < dialog.GetCount(list); ++i) all += dialog.GetListText(list, i) + "|";
        return all;
    }

    XScriptedDialogRunner* itsRunner = nullptr;
    XUserPrefsSaver itsPrefs;
};

// This is the Merge description for Nuclei and Spots, with CRLF line breaks, leading with one
// break and ending with one.
const XString kMergeAB =
    "\r\nMerge Sessions\r\n\r\nThis operation will create one new session.\r\n\r\n\"Nuclei\" merged with \"Spots\"\r\n\r\n"
    " - This session will contain all objects contained within the session \"Nuclei\", and all objects contained "
    "within the session \"Spots\".\r\n";

}  // namespace

// With nothing stored, list two defaults to index 1, not 0, so the two sessions differ.
TEST_F(SessionArithmeticDialogTest, WithoutPreferencesOpensOnTheFirstTwoSessionsAndMerge) {
    const UInt32 nuclei = AddSession("Nuclei", {}), spots = AddSession("Spots", {});
    AddSession("Cells", {});
    Open([&](WDialog& d, XArithmeticHelper& helper) {
        EXPECT_EQ(d.GetTitle(), "Measurement Session Arithmetic");
        EXPECT_EQ(Lines(d, kCtlArithmeticSessionOne), "Nuclei|Spots|Cells|");
        EXPECT_EQ(Lines(d, kCtlArithmeticSessionTwo), "Nuclei|Spots|Cells|");
        EXPECT_EQ(Lines(d, kCtlArithmeticOperation),
                  "Merge sessions|Colocalize sessions|Internalize sessions|Subtract sessions|");
        EXPECT_EQ(d.GetCurSel(kCtlArithmeticSessionOne), 0);
        EXPECT_EQ(d.GetCurSel(kCtlArithmeticSessionTwo), 1);
        EXPECT_EQ(d.GetCurSel(kCtlArithmeticOperation), 0);
        EXPECT_EQ(d.GetItemText(kCtlArithmeticDescription), kMergeAB);
        // The current operation is the helper's first, Merge, and it already carries the IDs of
        // the preselected sessions.
        ASSERT_EQ(helper.GetCurrentOperation(), helper.GetOperations()[0].get());
        EXPECT_EQ(helper.GetCurrentOperation()->GetSessionOne(), nuclei);
        EXPECT_EQ(helper.GetCurrentOperation()->GetSessionTwo(), spots);
        d.SimulateClick(kIDCANCEL);
    });
    // Cancel stores nothing.
    EXPECT_FALSE(Stored(WSessionArithmeticDialog::kPrefSessionOne));
    EXPECT_FALSE(Stored(WSessionArithmeticDialog::kPrefSessionTwo));
    EXPECT_FALSE(Stored(WSessionArithmeticDialog::kPrefOperation));
}

// Stored sessions are IDs matched against the list, and the stored operation is an index. Case 1
// maps c to 2 and a to 0. Case 2's unknown ID leaves index 0. Case 4 puts a in both lists at 0 and
// falls back to Merge for index 9.
TEST_F(SessionArithmeticDialogTest, StoredChoicesPreselectOnlyWhenTheyStillExist) {
    const UInt32 a = AddSession("A", {}), b = AddSession("B", {}), c = AddSession("C", {});
    struct XCase {
        UInt32 one, two, operation;
        SInt32 wantOne, wantTwo, wantOperation;
    };
    const XCase cases[] = {
        {c, a, 2, 2, 0, 2},
        {c + 100, b, 1, 0, 1, 1},  // a deleted session one keeps the default
        {b, 0, 3, 1, 1, 3},
        {a, a, 9, 0, 0, 0},  // an index beyond the list opens on Merge
    };
    // Each pass overwrites all three entries and opens a fresh dialog and helper.
    for (const XCase& x : cases) {
        Store(WSessionArithmeticDialog::kPrefSessionOne, x.one);
        Store(WSessionArithmeticDialog::kPrefSessionTwo, x.two);
        Store(WSessionArithmeticDialog::kPrefOperation, x.operation);
        Open([&](WDialog& d, XArithmeticHelper& helper) {
            EXPECT_EQ(d.GetCurSel(kCtlArithmeticSessionOne), x.wantOne) << x.one;
            EXPECT_EQ(d.GetCurSel(kCtlArithmeticSessionTwo), x.wantTwo) << x.two;
            EXPECT_EQ(d.GetCurSel(kCtlArithmeticOperation), x.wantOperation) << x.operation;
            // The helper's current operation follows the preselected operation index.
            EXPECT_EQ(helper.GetCurrentOperation(), helper.GetOperations()[size_t(x.wantOperation)].get());
        });
    }
}

// Only the operation is stored; the sessions fall back to the first two, Nuclei and Spots.
TEST_F(SessionArithmeticDialogTest, StoredSubtractOpensWithItsText) {
    AddSession("Nuclei", {}), AddSession("Spots", {});
    Store(WSessionArithmeticDialog::kPrefOperation, 3);
    Open([&](WDialog& d, XArithmeticHelper&) {
        EXPECT_EQ(d.GetListText(kCtlArithmeticOperation, d.GetCurSel(kCtlArithmeticOperation)), "Subtract sessions");
        const XString text = d.GetItemText(kCtlArithmeticDescription);
        // rfind with start 0 can match only at position 0, so this is a starts-with check.
        EXPECT_EQ(text.rfind("\r\nSubtract Sessions\r\n\r\nThis operation will create four new sessions.\r\n\r\n"
                             "\"Nuclei\" subtract \"Spots\"\r\n\r\n",
                             0),
                  0u)
            << text;
        // The double blank belongs to the text, which ends with one line break.
        const XString last = "\"Spots\" not touching  \"Nuclei\"\r\n\r\n - This session will contain objects from the "
                             "session \"Spots\" which do not touch any objects from the session \"Nuclei\".  It will "
                             "not contain any objects from the session \"Nuclei\".\r\n";
        // Without this guard, text.size() - last.size() would wrap around as an unsigned value.
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last);
        // The text opens with "\r\n", so the first line feed sits at index 1.
        EXPECT_EQ(text.find('\n'), 1u);
        // Every carriage return is followed by a line feed and no line feed stands alone.
        size_t cr = 0, crlf = 0, lf = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            // The comma operator lets one statement update both counters.
            cr += text[i] == '\r', lf += text[i] == '\n';
            crlf += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        }
        EXPECT_EQ(cr, 20u);  // ten lines: one break before, two between, one after
        EXPECT_EQ(crlf, cr);
        // Equal counts of CR, CRLF and LF leave no bare CR and no bare LF.
        EXPECT_EQ(lf, cr);
    });
}

// Each change must rewrite both the description and the helper's current operation.
TEST_F(SessionArithmeticDialogTest, EverySelectionChangeRebuildsTheDescriptionAndTheOperation) {
    AddSession("Nuclei", {});
    const UInt32 spots = AddSession("Spots", {}), cells = AddSession("Cells", {});
    Open([&](WDialog& d, XArithmeticHelper& helper) {
        // Index 2 of list two is Cells; session one stays Nuclei.
        d.SimulateSelect(kCtlArithmeticSessionTwo, 2);
        EXPECT_EQ(helper.GetCurrentOperation()->GetSessionTwo(), cells);
        EXPECT_NE(d.GetItemText(kCtlArithmeticDescription).find("\"Nuclei\" merged with \"Cells\"\r\n"), XString::npos);

        d.SimulateSelect(kCtlArithmeticSessionOne, 1);
        EXPECT_EQ(helper.GetCurrentOperation()->GetSessionOne(), spots);
        EXPECT_NE(d.GetItemText(kCtlArithmeticDescription).find("\"Spots\" merged with \"Cells\"\r\n"), XString::npos);

        // A new operation receives the sessions chosen so far.
        d.SimulateSelect(kCtlArithmeticOperation, 1);
        ASSERT_EQ(helper.GetCurrentOperation(), helper.GetOperations()[1].get());
        EXPECT_EQ(helper.GetCurrentOperation()->GetSessionOne(), spots);
        EXPECT_EQ(helper.GetCurrentOperation()->GetSessionTwo(), cells);
        const XString text = d.GetItemText(kCtlArithmeticDescription);
        EXPECT_EQ(text.rfind("\r\nColocalize Sessions\r\n", 0), 0u) << text;
        EXPECT_NE(text.find("\"Spots\" touching  \"Cells\"\r\n"), XString::npos) << text;
        // The doubled space is part of the Colocalize text.
        EXPECT_NE(text.find("from the session \"Cells\",  and objects"), XString::npos) << text;

        d.SimulateSelect(kCtlArithmeticOperation, 2);
        EXPECT_EQ(d.GetItemText(kCtlArithmeticDescription).rfind("\r\nInternalize Sessions\r\n", 0), 0u);
        // The same session twice is allowed.
        d.SimulateSelect(kCtlArithmeticSessionOne, 2);
        EXPECT_NE(d.GetItemText(kCtlArithmeticDescription).find("\"Cells\" containing objects from \"Cells\""),
                  XString::npos);
    });
    // The runner records the ID of each control whose text changed. The five selections above must
    // each update the description; the initial fill may add more, hence at least five.
    const std::vector<SInt32>& changes = itsRunner->GetChanges();
    EXPECT_GE(std::count(changes.begin(), changes.end(), kCtlArithmeticDescription), 5);
}

// Two sessions share the name Twin. The list picks the earlier one, but OK stores the ID of the
// later one.
TEST_F(SessionArithmeticDialogTest, OkStoresTheLastSessionOfTheChosenNameAndTheOperation) {
    AddSession("Twin", {});
    const UInt32 later = AddSession("Twin", {}), other = AddSession("Other", {});
    const SInt32 result = Open([&](WDialog& d, XArithmeticHelper& helper) {
        d.SimulateSelect(kCtlArithmeticSessionOne, 0);  // the earlier of the two
        d.SimulateSelect(kCtlArithmeticSessionTwo, 2);
        d.SimulateSelect(kCtlArithmeticOperation, 3);
        d.SimulateClick(kIDOK);
        // The operation keeps the sessions the lists chose.
        EXPECT_EQ(helper.GetCurrentOperation()->GetSessionOne(), helper.GetSessionIDs()[0]);
    });
    // DoModal answers 1 after OK.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Read(WSessionArithmeticDialog::kPrefSessionOne), later);
    EXPECT_EQ(Read(WSessionArithmeticDialog::kPrefSessionTwo), other);
    EXPECT_EQ(Read(WSessionArithmeticDialog::kPrefOperation), 3u);
}

// RunCommand opens the dialog itself. Cancel returns false and adds nothing. OK with the default
// choices merges Nuclei and Spots.
TEST_F(SessionArithmeticDialogTest, CalculatePerformsTheChosenOperationAsOneUndoStep) {
    const UInt32 nuclei = AddSession("Nuclei", {{1, X3DRegion(X3DRect(0, 0, 0, 2, 2, 1))}});
    const UInt32 spots = AddSession("Spots", {{1, X3DRegion(X3DRect(5, 5, 0, 7, 7, 1))}});
    itsRunner->Script([](WDialog& d) { d.SimulateClick(kIDCANCEL); });
    EXPECT_FALSE(WSessionArithmeticDialog::RunCommand(XViewManager::GetManager().GetTopView()));
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(itsImage), (std::vector<UInt32>{nuclei, spots}));

    itsRunner->Script([](WDialog& d) { d.SimulateClick(kIDOK); });
    EXPECT_TRUE(WSessionArithmeticDialog::RunCommand(XViewManager::GetManager().GetTopView()));
    const std::vector<UInt32> sessions = XDataMeasurementSession::GetSessionIDs(itsImage);
    ASSERT_EQ(sessions.size(), 3u);
    // The new session comes third, after its two inputs, and holds one object from each.
    EXPECT_EQ(Describe(sessions[2]).itsName, "\"Nuclei\" merged with \"Spots\"");
    EXPECT_EQ(Describe(sessions[2]).itsObjects.size(), 2u);
    EXPECT_EQ(DB().GetUndoName(), "Session Arithmetic");
    // The whole calculation is one undo step, so a single Undo removes the output.
    DB().Undo();
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(itsImage), (std::vector<UInt32>{nuclei, spots}));
}
