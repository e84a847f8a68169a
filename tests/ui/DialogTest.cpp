// The toolkit-neutral dialogs: control state by ID, user actions applied
// before the handlers, radio groups, refusals on disabled controls, the
// scripted runner, the colour chooser and file dialogs, and saved controls.
#include <gtest/gtest.h>

#include <vector>

#include "WDialog.h"
#include "WPrefSaveableDialog.h"
#include "XColourChooser.h"
#include "XException.h"
#include "XFileDialog.h"
#include "XScriptedDialogRunner.h"

namespace {
// The template registered in SetUp under this ID; constructing a dialog with any other ID fails.
constexpr SInt32 kTemplate = 90001;
constexpr SInt32 kName = 10, kShow = 11, kRadioA = 12, kRadioB = 13, kRadioC = 14, kList = 15, kSlider = 16,
                 kColour = 17, kApply = 18, kChecks = 19, kCombo = 20;

XDialogTemplate TestTemplate() {
    using K = XDialogControlKind;
    // The template is 200 by 120, and each Add returns the template so that the calls chain.
    XDialogTemplate t{kTemplate, "Test dialog", 200, 120, {}};
    t.Add(kName, K::kEdit, "", {5, 5, 100, 17})
        .Add(kShow, K::kCheckBox, "Show", {5, 20, 100, 30})
        .Add(kRadioA, K::kRadioButton, "A", {5, 35, 50, 45}, true)
        .Add(kRadioB, K::kRadioButton, "B", {5, 45, 50, 55})
        .Add(kRadioC, K::kRadioButton, "C", {5, 55, 50, 65})
        .Add(kList, K::kListBox, "", {60, 35, 120, 80}, true)
        .Add(kSlider, K::kSlider, "", {5, 85, 100, 95})
        .Add(kColour, K::kColourButton, "Colour", {110, 85, 150, 95})
        .Add(kApply, K::kButton, "Apply", {5, 100, 50, 112})
        .Add(kChecks, K::kCheckListBox, "", {130, 5, 195, 60})
        .Add(kCombo, K::kComboBox, "", {130, 65, 195, 77})
        .Add(kIDOK, K::kDefaultButton, "OK", {100, 100, 140, 112}, true)
        .Add(kIDCANCEL, K::kButton, "Cancel", {150, 100, 190, 112});
    return t;
}

// Records every handler call; OK refuses to end while the name is empty.
class TestDialog : public WDialog {
public:
    struct Call {
        SInt32 itsID;
        XDialogEvent itsEvent;
        SInt32 itsIndex;
        bool operator==(const Call&) const = default;
    };

    // WDialog builds its controls from the registered template with this ID.
    TestDialog() : WDialog(kTemplate) {}

    std::vector<Call> itsCalls;
    XString itsAccepted;
    bool itsInitialised = false;

protected:
    // The runner calls this before the script starts. SetEditSel with -1 selects to the end, so
    // "first" has a selection from 0 to 5.
    void InitSelf() override {
        itsInitialised = true;
        SetItemText(kName, "first");
        AddString(kList, "one");
        AddString(kList, "two");
        AddString(kChecks, "x");
        AddString(kChecks, "y");
        // The second check-list row is disabled, so a simulated check on it is refused.
        EnableListItem(kChecks, 1, false);
        SetRange(kSlider, 0, 10);
        SetFocusItem(kName);
        SetEditSel(kName, 0, -1);
    }
    void OnOK() override {
        // Returning without calling the base OnOK keeps the dialog open while the name is empty.
        if (GetItemText(kName).empty())
            return;
        itsAccepted = GetItemText(kName);
        WDialog::OnOK();
    }
    void OnCommand(SInt32 id, XDialogEvent event, SInt32 index) override {
        itsCalls.push_back({id, event, index});
        // By the time OnCommand runs, the check already holds its new state, so Apply follows it.
        if (id == kShow)  // the handler sees the new state
            EnableItem(kApply, GetCheck(kShow) == 1);
    }
};

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        // SetUp registers the template and installs the scripted runner, which every DoModal in
        // these tests goes through.
        XDialogTemplateRegistry::Get().Add(TestTemplate());
        itsRunner = &XScriptedDialogRunner::Install();
    }
    void TearDown() override {
        // Installing nullptr removes each scripted service, so a later test without its own
        // service gets none.
        XDialogRunner::Install(nullptr);
        XColourChooser::Install(nullptr);
        XFileDialog::Install(nullptr);
    }
    XScriptedDialogRunner* itsRunner = nullptr;
};
}  // namespace

TEST_F(DialogTest, ScriptActsAfterInitAndOkReturnsItsResult) {
    TestDialog dialog;
    // ScriptFor hands the script the dialog as TestDialog, so it can read the dialog's own fields.
    itsRunner->ScriptFor<TestDialog>([](TestDialog& d) {
        EXPECT_TRUE(d.itsInitialised);
        EXPECT_EQ(d.GetItemText(kName), "first");
        EXPECT_EQ(d.GetItem(kName).itsSelStart, 0);
        EXPECT_EQ(d.GetItem(kName).itsSelEnd, 5);
        EXPECT_EQ(d.GetFocusItem(), kName);
        d.SimulateEdit(kName, "renamed");
        d.SimulateClick(kIDOK);
    });
    EXPECT_EQ(dialog.DoModal(), kIDOK);
    EXPECT_EQ(dialog.itsAccepted, "renamed");
    ASSERT_EQ(itsRunner->GetRuns().size(), 1u);
    EXPECT_FALSE(itsRunner->GetRuns()[0].itsClosedByRunner);
    // Only the edit reaches OnCommand; the OK click goes to OnOK and is not recorded.
    EXPECT_EQ(dialog.itsCalls, (std::vector<TestDialog::Call>{{kName, XDialogEvent::kEditChange, -1}}));
}

TEST_F(DialogTest, OkThatRefusesLeavesTheDialogOpenUntilClosed) {
    TestDialog dialog;
    itsRunner->Script([](WDialog& d) {
        d.SimulateEdit(kName, "");
        d.SimulateClick(kIDOK);
        EXPECT_FALSE(d.IsEnded());
    });
    // The script ends with the dialog still open, so the runner closes it with Cancel and marks
    // the run as closed by the runner.
    EXPECT_EQ(dialog.DoModal(), kIDCANCEL);
    EXPECT_TRUE(itsRunner->GetRuns().at(0).itsClosedByRunner);
    EXPECT_TRUE(dialog.itsAccepted.empty());
}

TEST_F(DialogTest, UserActionsUpdateStateBeforeTheHandler) {
    TestDialog dialog;
    itsRunner->Script([](WDialog& d) {
        // Apply starts out enabled, so the first click goes through and is recorded.
        EXPECT_TRUE(d.SimulateClick(kApply));  // enabled at first
        d.SimulateClick(kShow);  // the handler disables Apply when unchecked
        EXPECT_EQ(d.GetCheck(kShow), 1);
        EXPECT_TRUE(d.IsItemEnabled(kApply));
        d.SimulateClick(kShow);
        EXPECT_EQ(d.GetCheck(kShow), 0);
        EXPECT_FALSE(d.IsItemEnabled(kApply));
        // A click on a disabled control returns false, and its handler is never called.
        EXPECT_FALSE(d.SimulateClick(kApply));  // disabled: no handler call
        d.SimulateSelect(kList, 1);
        EXPECT_EQ(d.GetCurSel(kList), 1);
        // The slider's range is 0 to 10 from InitSelf, so 40 is clamped to 10.
        d.SimulateSlider(kSlider, 40);  // clamped to the range
        EXPECT_EQ(d.GetPos(kSlider), 10);
        EXPECT_TRUE(d.SimulateItemCheck(kChecks, 0, 1));
        EXPECT_FALSE(d.SimulateItemCheck(kChecks, 1, 1));  // disabled row
        EXPECT_EQ(d.GetItemCheck(kChecks, 1), 0);
        d.SimulateClick(kIDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), kIDCANCEL);
    using E = XDialogEvent;
    // Refused actions and the Cancel click leave no entry, so six calls remain out of nine
    // actions.
    EXPECT_EQ(dialog.itsCalls, (std::vector<TestDialog::Call>{{kApply, E::kClicked, -1},
                                                              {kShow, E::kClicked, -1},
                                                              {kShow, E::kClicked, -1},
                                                              {kList, E::kSelChange, 1},
                                                              {kSlider, E::kSliderMoved, -1},
                                                              {kChecks, E::kItemCheckChange, 0}}));
}

TEST_F(DialogTest, RadioButtonsExcludeEachOtherWithinTheirGroup) {
    TestDialog dialog;
    // Checking B within A to C clears the rest of that range and leaves Show alone.
    dialog.CheckRadioButton(kRadioA, kRadioC, kRadioB);
    dialog.SetCheck(kShow, 1);
    EXPECT_EQ(std::vector<SInt32>({dialog.GetCheck(kRadioA), dialog.GetCheck(kRadioB), dialog.GetCheck(kRadioC)}),
              std::vector<SInt32>({0, 1, 0}));
    // Clicking C unchecks B, and the simulated check on A then unchecks C.
    dialog.SimulateClick(kRadioC);
    EXPECT_EQ(std::vector<SInt32>({dialog.GetCheck(kRadioA), dialog.GetCheck(kRadioB), dialog.GetCheck(kRadioC)}),
              std::vector<SInt32>({0, 0, 1}));
    dialog.SimulateCheck(kRadioA, 1);
    EXPECT_EQ(dialog.GetCheck(kRadioA), 1);
    EXPECT_EQ(dialog.GetCheck(kRadioC), 0);
    EXPECT_EQ(dialog.GetCheck(kShow), 1);  // another group is untouched
}

TEST_F(DialogTest, ListsAndCombosKeepRowsChecksAndSelection) {
    TestDialog dialog;
    EXPECT_EQ(dialog.AddString(kCombo, "alpha"), 0);
    EXPECT_EQ(dialog.AddString(kCombo, "beta"), 1);
    dialog.SetCurSel(kCombo, 1);
    EXPECT_EQ(dialog.GetItemText(kCombo), "beta");
    // A selection index of 7 with two rows clears the selection.
    dialog.SetCurSel(kCombo, 7);  // out of range: no selection
    EXPECT_EQ(dialog.GetCurSel(kCombo), -1);
    EXPECT_EQ(dialog.GetListText(kCombo, 0), "alpha");
    // Check states run from 0 to 2, so 5 becomes 2, the indeterminate state.
    dialog.SetItemCheck(kCombo, 0, 5);  // clamped to indeterminate
    EXPECT_EQ(dialog.GetItemCheck(kCombo, 0), 2);
    dialog.SetCurSel(kCombo, 0);
    dialog.ResetContent(kCombo);
    EXPECT_EQ(dialog.GetCount(kCombo), 0);
    EXPECT_EQ(dialog.GetCurSel(kCombo), -1);
    // After ResetContent row 0 no longer exists, so reading it throws.
    EXPECT_THROW(dialog.GetListText(kCombo, 0), XException);
}

TEST_F(DialogTest, UnknownTemplatesControlsAndMissingScriptsAreErrors) {
    EXPECT_THROW(WDialog(kTemplate + 1), XException);
    TestDialog dialog;
    EXPECT_THROW(dialog.GetItemText(999), XException);
    EXPECT_THROW(dialog.SetCheck(999, 1), XException);
    // The scripted runner throws when DoModal is called with no script queued, and so does DoModal
    // with no runner at all.
    EXPECT_THROW(dialog.DoModal(), XException);  // no script queued
    XDialogRunner::Install(nullptr);
    EXPECT_THROW(dialog.DoModal(), XException);  // no user interface
}

TEST_F(DialogTest, ModelChangesAreReportedToTheRunnerButUserActionsAreNot) {
    TestDialog dialog;
    itsRunner->Script([&](WDialog& d) {
        const size_t before = itsRunner->GetChanges().size();
        d.SimulateEdit(kName, "typed");  // the window shows it already
        d.SimulateClick(kShow);          // the handler enables Apply: reported
        // Only changes made by code are reported, as control IDs. The user's edit and check are
        // not reported, but the handler's EnableItem on Apply is.
        EXPECT_EQ(std::vector<SInt32>(itsRunner->GetChanges().begin() + SInt32(before), itsRunner->GetChanges().end()),
                  std::vector<SInt32>({kApply}));
        d.SimulateClick(kIDOK);
    });
    dialog.DoModal();
    // Outside a run nothing is reported.
    const size_t after = itsRunner->GetChanges().size();
    dialog.SetItemText(kName, "later");
    EXPECT_EQ(itsRunner->GetChanges().size(), after);
}

TEST_F(DialogTest, WrongDialogClassForAScriptFailsTheRun) {
    struct Other : WDialog {
        Other() : WDialog(kTemplate) {}
    } other;
    itsRunner->ScriptFor<TestDialog>([](TestDialog&) {});
    // A script queued for TestDialog cannot run against another dialog class, so DoModal throws.
    EXPECT_THROW(other.DoModal(), XException);
}

TEST_F(DialogTest, ColourButtonAsksTheChooserAndKeepsTheColourWhenCancelled) {
    XScriptedColourChooser& chooser = XScriptedColourChooser::Install();
    const XARGB32Colour red(255, 255, 0, 0), blue(255, 0, 0, 255);
    // Answers are used in order: blue for the first click, then nullopt, which stands for a
    // cancelled chooser.
    chooser.Answer(blue);
    chooser.Answer(std::nullopt);
    TestDialog dialog;
    dialog.SetColour(kColour, red);
    dialog.SimulateClick(kColour);
    EXPECT_EQ(dialog.GetColour(kColour), blue);
    dialog.SimulateClick(kColour);
    EXPECT_EQ(dialog.GetColour(kColour), blue);
    // Each request carries the button's colour at that moment, red and then blue. Only the chosen
    // colour raises kColourChosen, so there is one handler call.
    EXPECT_EQ(chooser.GetRequests(), (std::vector<XARGB32Colour>{red, blue}));
    ASSERT_EQ(dialog.itsCalls.size(), 1u);
    EXPECT_EQ(dialog.itsCalls[0].itsEvent, XDialogEvent::kColourChosen);
    XColourChooser::Install(nullptr);
    // With no chooser installed, Choose returns no colour.
    EXPECT_FALSE(XColourChooser::Choose(red, "x").has_value());
}

TEST_F(DialogTest, FileDialogAnswersInOrderAndCancelIsEmpty) {
    XScriptedFileDialog& files = XScriptedFileDialog::Install();
    files.Answer("/tmp/out.txt");  // the type follows the extension
    // Filters are given as name|pattern pairs ending in "||", and this string yields two of them.
    const auto filters = XFileDialog::ParseFilters("Tab (*.txt)|*.txt|Comma (*.csv)|*.csv||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1].itsName, "Comma (*.csv)");
    EXPECT_EQ(filters[1].itsPatterns, "*.csv");
    const XFileChoice choice = XFileDialog::ChooseSaveFile("Save", "name.txt", filters);
    EXPECT_EQ(choice.itsPath, "/tmp/out.txt");
    // Filter numbers count from 1: ".txt" picks 1, ".csv" picks 2, and a path without an extension
    // gives 0.
    EXPECT_EQ(choice.itsFilter, 1);
    EXPECT_EQ(XFileDialog::FilterForPath("a/b.csv", filters), 2);
    EXPECT_EQ(XFileDialog::FilterForPath("a/b", filters), 0);
    // No answer is queued for the open dialog, so it returns an empty path, as a cancel does, yet
    // the request is still recorded.
    EXPECT_TRUE(XFileDialog::GetOpenFile("Open", filters).empty());
    ASSERT_EQ(files.GetRequests().size(), 2u);
    EXPECT_TRUE(files.GetRequests()[0].itsSave);
    EXPECT_EQ(files.GetRequests()[0].itsSuggested, "name.txt");
    EXPECT_FALSE(files.GetRequests()[1].itsSave);
    XFileDialog::Install(nullptr);
    EXPECT_TRUE(XFileDialog::GetSaveFile("Save", "a", filters).empty());
}

TEST_F(DialogTest, SavedControlsComeBackInTheNextDialog) {
    struct Saving : WPrefSaveableDialog {
        // The dialog saves the Show, Name and Slider controls under "Dialog Test" when it closes
        // with OK.
        Saving() : WPrefSaveableDialog(kTemplate, "Dialog Test", {kShow, kName, kSlider}) {}
        // The range is set to 0 to 50 so that the saved position 30 stays within it.
        void InitSelf() override { SetRange(kSlider, 0, 50); }
    };
    {
        Saving first;
        itsRunner->Script([](WDialog& d) {
            d.SimulateCheck(kShow, 1);
            d.SimulateEdit(kName, "kept");
            d.SimulateSlider(kSlider, 30);
            d.SimulateClick(kIDOK);
        });
        first.DoModal();
    }
    {
        // Closing with Cancel saves nothing, so "dropped" never replaces "kept".
        Saving cancelled;
        itsRunner->Script([](WDialog& d) {
            d.SimulateEdit(kName, "dropped");
            d.SimulateClick(kIDCANCEL);
        });
        cancelled.DoModal();
    }
    Saving second;
    // The script only reads the restored controls and never closes the dialog, so the runner
    // closes it.
    itsRunner->Script([](WDialog& d) {
        EXPECT_EQ(d.GetCheck(kShow), 1);
        EXPECT_EQ(d.GetItemText(kName), "kept");
        EXPECT_EQ(d.GetPos(kSlider), 30);
    });
    second.DoModal();
}
