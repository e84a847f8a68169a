// The chart dialogs' logic, run by a scripted runner without a display.
#include "ChartDialogs.h"
#include "ChartsFixture.h"
#include "WExtractMeasurementsChartDialog.h"
#include "WExtractTracksChartDialog.h"
#include "XMeasurementDisplayStrategyManager.h"
#include "XRegisterMeasurementDisplayStrategyMessage.h"
#include "XSamplePrefsSaver.h"
#include "XScriptedDialogRunner.h"
#include "XUserPrefsSaver.h"

using namespace charts_test;

namespace {

using Dialog = WExtractMeasurementsChartDialog;
using TracksDialog = WExtractTracksChartDialog;

// The row of the table showing `label`, or -1.
SInt32 Row(const Dialog& dialog, const std::string& label) {
    // A linear search by label; the first matching row wins, and -1 lets tests check both that a
    // row exists and that it does not.
    for (SInt32 row = 0; row < dialog.GetTable().GetRowCount(); ++row)
        if (dialog.GetTable().GetLabel(row) == label) return row;
    return -1;
}

// A measurement that only these tests know, whose name ends in "µm2".
void RegisterAreaStrategy() {
    // The manager is process-wide, so the strategy is registered once per test process however
    // many tests call this.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Its stored name ends in a plain digit 2, which the dialog is expected to show in
    // superscript.
    XMeasurementDisplayStrategyManager::GetManager().HandleMessage(XRegisterMeasurementDisplayStrategyMessage(
        nullptr, std::make_unique<XMeasurementDisplayStrategy>("Test Area", "Area \xB5m2", false, 1)));
}

class ChartDialogsTest : public ChartsTest {
protected:
    void SetUp() override {
        ChartsTest::SetUp();
        // The Chart Tracks choice lives in user preferences, which outlive a test; removing it
        // before and after makes every test start from the default choice.
        XUserPrefsSaver().RemoveEntry(TracksDialog::kSection, TracksDialog::kKey);
    }
    void TearDown() override {
        XUserPrefsSaver().RemoveEntry(TracksDialog::kSection, TracksDialog::kKey);
        ChartsTest::TearDown();
    }
    // Installed when the fixture is built; each ScriptFor queues the actions that the next DoModal
    // of that dialog type runs.
    XScriptedDialogRunner& itsRunner = XScriptedDialogRunner::Install();
};

}  // namespace

TEST_F(ChartDialogsTest, WithoutGroupingMeasurementsOnlyASinglePlotAndOkNeedsATick) {
    // No Timepoint or Tracking ID measurement, so both grouping options stay disabled and the
    // single plot is chosen.
    const auto a = Region(1, "a", {{"Voxel Count", "", 3}, {"Mean", "DAPI", 4}});
    AddSession("Cells", {a});
    Dialog dialog(itsSelection);
    itsRunner.ScriptFor<Dialog>([](Dialog& d) {
        EXPECT_EQ(d.GetCheck(kCtlSinglePlot), 1);
        EXPECT_FALSE(d.IsItemEnabled(kCtlPlotPerTimepoint));
        EXPECT_FALSE(d.IsItemEnabled(kCtlPlotPerTrackingID));
        ASSERT_NE(Row(d, "Voxel Count"), -1);
        ASSERT_NE(Row(d, "Mean"), -1);
        // OK stays disabled until at least one row is ticked, and is disabled again once the last
        // tick is cleared.
        EXPECT_FALSE(d.IsItemEnabled(kIDOK));
        EXPECT_TRUE(d.SimulateItemCheck(kCtlTablePlaceholder, Row(d, "Mean"), 1));
        EXPECT_TRUE(d.IsItemEnabled(kIDOK));
        EXPECT_TRUE(d.SimulateItemCheck(kCtlTablePlaceholder, Row(d, "Mean"), 0));
        EXPECT_FALSE(d.IsItemEnabled(kIDOK));
        // Clicking a disabled button reports false and does not close the dialog.
        EXPECT_FALSE(d.SimulateClick(kIDOK));
        EXPECT_TRUE(d.SimulateClick(kCtlSelectAll));
        EXPECT_TRUE(d.IsItemEnabled(kIDOK));
        EXPECT_TRUE(d.SimulateClick(kCtlSelectNone));
        EXPECT_FALSE(d.IsItemEnabled(kIDOK));
        // Return values are not checked here; the calls above already showed that both steps
        // succeed.
        d.SimulateClick(kCtlSelectAll);
        d.SimulateClick(kIDOK);
    });
    EXPECT_EQ(dialog.DoModal(), kIDOK);
    ASSERT_NE(dialog.GetChartID(), 0u);
    XDBGetSample<XDataChart> chart(dialog.GetChartID());
    // Select All ticked every row, so each row becomes one dimension.
    EXPECT_EQ(chart->GetDataSource().GetDimensionCount(), UInt32(dialog.GetTable().GetRowCount()));
    EXPECT_EQ(chart->GetDataSource().GetSeriesName(0), "Untitled Plot");
}

TEST_F(ChartDialogsTest, GroupingByTimepointDisablesItsRowButKeepsItsTick) {
    // Regions a and b are at timepoints 1 and 2 and share Tracking ID 8, so either grouping is
    // possible.
    const auto a = Region(1, "a", {{"Voxel Count", "", 3}, {"Timepoint", "", 1}, {"Tracking ID", "", 8}});
    const auto b = Region(2, "b", {{"Voxel Count", "", 5}, {"Timepoint", "", 2}, {"Tracking ID", "", 8}});
    const UInt32 session = AddSession("Cells", {a, b});
    Dialog dialog(itsSelection);
    itsRunner.ScriptFor<Dialog>([](Dialog& d) {
        const SInt32 timepoint = Row(d, "Timepoint"), tracking = Row(d, "Tracking ID");
        EXPECT_TRUE(d.IsItemEnabled(kCtlPlotPerTimepoint));
        EXPECT_TRUE(d.IsItemEnabled(kCtlPlotPerTrackingID));
        // The row is ticked before grouping, to show that grouping keeps the tick.
        d.SimulateItemCheck(kCtlTablePlaceholder, timepoint, 1);
        d.SimulateItemCheck(kCtlTablePlaceholder, Row(d, "Voxel Count"), 1);
        // The row used for grouping is disabled but stays ticked.
        EXPECT_TRUE(d.SimulateClick(kCtlPlotPerTimepoint));
        EXPECT_FALSE(d.GetTable().IsRowEnabled(timepoint));
        EXPECT_TRUE(d.GetTable().IsChecked(timepoint));
        EXPECT_TRUE(d.GetTable().IsRowEnabled(tracking));
        // Switching the grouping re-enables the timepoint row and disables the tracking row
        // instead.
        d.SimulateClick(kCtlPlotPerTrackingID);
        EXPECT_TRUE(d.GetTable().IsRowEnabled(timepoint));
        EXPECT_FALSE(d.GetTable().IsRowEnabled(tracking));
        // Back to grouping by timepoint before OK, so the chart has one series per timepoint.
        d.SimulateClick(kCtlPlotPerTimepoint);
        d.SimulateClick(kIDOK);
    });
    ASSERT_EQ(dialog.DoModal(), kIDOK);
    XDBGetSample<XDataChart> chart(dialog.GetChartID());
    const XContainedChartDataSource& source = chart->GetDataSource();
    // The disabled, ticked "Timepoint" row is charted too.
    EXPECT_EQ(source.GetDimensionCount(), 2u);
    EXPECT_EQ(source.GetSeriesCount(), 2u);
    EXPECT_EQ(source.GetSeriesName(1), "Timepoint 2.0");
    // The ticks are remembered for the session by their shown text.
    const XSamplePrefsSaver prefs(session);
    // The default 9 is returned only for a key that was never stored, so Tracking ID, never
    // ticked, was not written at all.
    EXPECT_EQ(prefs.Read8Defaulted(Dialog::kTicksSection, "Timepoint", 9), 1);
    EXPECT_EQ(prefs.Read8Defaulted(Dialog::kTicksSection, "Voxel Count", 9), 1);
    EXPECT_EQ(prefs.Read8Defaulted(Dialog::kTicksSection, "Tracking ID", 9), 9);

    // A new dialog on the same selection reads the ticks back from the session's preferences.
    Dialog again(itsSelection);
    itsRunner.ScriptFor<Dialog>([](Dialog& d) {
        EXPECT_TRUE(d.GetTable().IsChecked(Row(d, "Timepoint")));
        EXPECT_FALSE(d.GetTable().IsChecked(Row(d, "Tracking ID")));
        // The single plot is selected again: the grouping option is not restored.
        EXPECT_EQ(d.GetCheck(kCtlSinglePlot), 1);
        EXPECT_TRUE(d.IsItemEnabled(kIDOK));
        d.SimulateClick(kIDCANCEL);
    });
    // A cancelled dialog gives chart id 0, and only the earlier chart exists.
    EXPECT_EQ(again.DoModal(), kIDCANCEL);
    EXPECT_EQ(again.GetChartID(), 0u);
    EXPECT_EQ(Charts().size(), 1u);
}

TEST_F(ChartDialogsTest, SquareMicrometresAreShownAndRememberedWithTheSuperscript) {
    RegisterAreaStrategy();
    // After each micrometre unit, the digit 3 or 2 is shown in its superscript form.
    EXPECT_EQ(Dialog::GetShownName("Vol \xB5m3 and \xB5m2"), "Vol \xB5m\xB3 and \xB5m\xB2");
    const auto a = Region(1, "a", {{"Test Area", "", 3}});
    const UInt32 session = AddSession("Cells", {a});
    Dialog dialog(itsSelection);
    itsRunner.ScriptFor<Dialog>([](Dialog& d) {
        // The stored name must not appear as a row; only its shown form does.
        ASSERT_EQ(Row(d, "Area \xB5m2"), -1);
        const SInt32 row = Row(d, "Area \xB5m\xB2");
        ASSERT_NE(row, -1);
        d.SimulateItemCheck(kCtlTablePlaceholder, row, 1);
        d.SimulateClick(kIDOK);
    });
    ASSERT_EQ(dialog.DoModal(), kIDOK);
    const XSamplePrefsSaver prefs(session);
    EXPECT_EQ(prefs.Read8Defaulted(Dialog::kTicksSection, "Area \xB5m\xB2", 0), 1);
    // The default 7 comes back, so nothing was stored under the stored name.
    EXPECT_EQ(prefs.Read8Defaulted(Dialog::kTicksSection, "Area \xB5m2", 7), 7);
}

TEST_F(ChartDialogsTest, ChartTracksRemembersTheLastChoiceOnlyAfterAChart) {
    const auto track = Track(1, "T", {{0, 0, 0}, {1, 0, 0}});
    AddSession("Tracks", {track});
    TracksDialog first(itsSelection);
    itsRunner.ScriptFor<TracksDialog>([](TracksDialog& d) {
        // With no remembered choice, relative positions is selected.
        EXPECT_EQ(d.GetCheck(kCtlRelativePositions), 1);
        EXPECT_EQ(d.GetCheck(kCtlHeadingAndDistance), 0);
        d.SimulateClick(kCtlHeadingAndDistance);
        d.SimulateClick(kIDOK);
    });
    ASSERT_EQ(first.DoModal(), kIDOK);
    EXPECT_EQ(XDBGetSample<XDataChart>(first.GetChartID())->GetDataSource().GetDimensionName(0), "XY Heading");

    TracksDialog second(itsSelection);
    itsRunner.ScriptFor<TracksDialog>([](TracksDialog& d) {
        // The choice from the chart just made is restored.
        EXPECT_EQ(d.GetCheck(kCtlHeadingAndDistance), 1);
        EXPECT_EQ(d.GetCheck(kCtlRelativePositions), 0);
        d.SimulateClick(kCtlAbsolutePositions);
        d.SimulateClick(kIDCANCEL);
    });
    EXPECT_EQ(second.DoModal(), kIDCANCEL);
    // The cancelled absolute choice was not stored; the value is still the one written when the
    // heading chart was made.
    EXPECT_EQ(XUserPrefsSaver().Read8Defaulted(TracksDialog::kSection, TracksDialog::kKey, 0), 3);

    // A failed extraction keeps the earlier choice.
    XSampleDB::GetDB().AddSample(std::make_unique<XDataFolder>("um/pixel (X)"), itsImage, -1,
                                 XSampleDB::kChildTypeNormal);
    TracksDialog failing(itsSelection);
    itsRunner.ScriptFor<TracksDialog>([](TracksDialog& d) {
        d.SimulateClick(kCtlAbsolutePositions);
        // The error reaches the script through the OK click, and the dialog stays open for the
        // cancel that follows.
        EXPECT_EQ(ErrorOf([&] { d.SimulateClick(kIDOK); }), kErrWrongSampleClass);
        d.SimulateClick(kIDCANCEL);
    });
    failing.DoModal();
    // The failed extraction wrote nothing, so the heading choice made earlier is still stored.
    EXPECT_EQ(XUserPrefsSaver().Read8Defaulted(TracksDialog::kSection, TracksDialog::kKey, 0), 3);

    // A stored value that is none of the choices leaves every option unticked and is reported as
    // an internal error.
    XUserPrefsSaver().Write8(TracksDialog::kSection, TracksDialog::kKey, 9);
    TracksDialog odd(itsSelection);
    itsRunner.ScriptFor<TracksDialog>([](TracksDialog& d) {
        for (SInt32 id : {kCtlRelativePositions, kCtlAbsolutePositions, kCtlHeadingAndDistance})
            EXPECT_EQ(d.GetCheck(id), 0);
        d.SimulateClick(kIDCANCEL);
    });
    // Collects the internal error texts reported while it is in scope.
    InternalErrors errors;
    odd.DoModal();
    EXPECT_EQ(errors.itsTexts, std::vector<std::string>{"false"});
}

TEST_F(ChartDialogsTest, CheckboxTableNeedsItsDialog) {
    InternalErrors errors;
    // A table without a parent dialog is reported and never created.
    WMeasurementCheckboxTable table(nullptr, kCtlTablePlaceholder);
    EXPECT_EQ(errors.itsTexts, std::vector<std::string>{"parentDialog"});
    EXPECT_FALSE(table.IsCreated());
    // Rows added to a table that was never created are ignored.
    table.AddRow("x", true);
    EXPECT_EQ(table.GetRowCount(), 0);
}
