/*
 * Lets the user pick measurements to chart from a check-box list and a plot grouping, then
 * extracts the chart through XMeasurementChartingHelper. Fill builds one row per display name in
 * the helper's order, so a helper index such as IndexOfTimepoint doubles as a table row. Update
 * then derives the OK button and the grouping rows' enabled state from the ticks and radio
 * buttons. Ticks are read from and written to the session's preferences under each row's shown
 * text.
 */
#include "WExtractMeasurementsChartDialog.h"

#include "ChartDialogs.h"
#include "CorvaneInternalError.h"
#include "WMeasurementsView.h"
#include "XException.h"
#include "XMemntSelectionProtocol.h"
#include "XSamplePrefsSaver.h"

namespace {
void ReplaceAll(XString& text, const XString& from, const XString& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (size_t at = text.find(from); at != XString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
}  // namespace

WExtractMeasurementsChartDialog::WExtractMeasurementsChartDialog(const XMemntSelectionProtocol& source)
    : WDialog(ExtractChartTemplate()),
      itsTable(this, kCtlTablePlaceholder),
      itsContext(source),
      itsSessionID(source.GetSessionID()) {}

XString WExtractMeasurementsChartDialog::GetShownName(const XString& displayName) {
    XString shown = displayName;
    ReplaceAll(shown, "\xB5m2", "\xB5m\xB2");
    ReplaceAll(shown, "\xB5m3", "\xB5m\xB3");
    return shown;
}

void WExtractMeasurementsChartDialog::InitSelf() {
    XAssertAt(HasItem(kCtlTablePlaceholder), "WExtractMeasurementsChartDialog", 60);
    // Without the placeholder list the dialog is left empty rather than filled.
    if (!HasItem(kCtlTablePlaceholder)) return;
    // Single plot is the starting grouping every time; the grouping is never stored.
    CheckRadioButton(kCtlSinglePlot, kCtlPlotPerTrackingID, kCtlSinglePlot);
    Fill();
    // Update needs the rows that Fill added.
    Update();
}

void WExtractMeasurementsChartDialog::Fill() {
    itsTable.RemoveAllRows();
    // A grouping is offered only when the helper has that measurement; a negative index means it
    // is absent.
    EnableItem(kCtlPlotPerTrackingID, itsContext.IndexOfTrackingID() >= 0);
    EnableItem(kCtlPlotPerTimepoint, itsContext.IndexOfTimepoint() >= 0);
    const XSamplePrefsSaver prefs(itsSessionID);
    for (const XString& name : itsContext.GetDisplayNames()) {
        const XString shown = GetShownName(name);
        itsTable.AddRow(shown, prefs.Read8Defaulted(kTicksSection, shown, 0) != 0);
    }
}

void WExtractMeasurementsChartDialog::Update() {
    bool anyTicked = false;
    for (SInt32 row = 0; row < itsTable.GetRowCount(); ++row) anyTicked = anyTicked || itsTable.IsChecked(row);
    EnableItem(kIDOK, anyTicked);
    // The measurement that groups the plots is not charted as well; its box keeps its tick.
    if (const SInt32 row = itsContext.IndexOfTimepoint(); row >= 0)
        itsTable.EnableRow(row, GetCheck(kCtlPlotPerTimepoint) == 0);
    if (const SInt32 row = itsContext.IndexOfTrackingID(); row >= 0)
        itsTable.EnableRow(row, GetCheck(kCtlPlotPerTrackingID) == 0);
}

void WExtractMeasurementsChartDialog::OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) {
    if (controlID == kCtlSelectAll || controlID == kCtlSelectNone) {
        // Select all and select none also change the ticks of disabled rows.
        for (SInt32 row = 0; row < itsTable.GetRowCount(); ++row) itsTable.SetChecked(row, controlID == kCtlSelectAll);
        Update();
    } else if (controlID == kCtlSinglePlot || controlID == kCtlPlotPerTimepoint || controlID == kCtlPlotPerTrackingID ||
               itsTable.IsRowClick(controlID, event)) {
        Update();
    }
}

void WExtractMeasurementsChartDialog::OnOK() {
    std::vector<UInt32> chosen;
    XSamplePrefsSaver prefs(itsSessionID);
    for (SInt32 row = 0; row < itsTable.GetRowCount(); ++row) {
        const bool ticked = itsTable.IsChecked(row);
        if (ticked) chosen.push_back(UInt32(row));
        const XString shown = itsTable.GetLabel(row);
        // Only changed ticks are written, keyed by the shown text that GetShownName produced in
        // Fill.
        if ((prefs.Read8Defaulted(kTicksSection, shown, 0) != 0) != ticked) prefs.Write8(kTicksSection, shown, ticked ? 1 : 0);
    }
    UInt32 organisation = XMeasurementChartingHelper::kSinglePlot;
    // Stays single plot when neither grouping button is checked.
    if (GetCheck(kCtlPlotPerTimepoint)) organisation = XMeasurementChartingHelper::kPlotPerTimepoint;
    else if (GetCheck(kCtlPlotPerTrackingID)) organisation = XMeasurementChartingHelper::kPlotPerTrackingID;
    // WDialog::OnOK is reached only after the chart is made. A throw here skips it, while the
    // changed ticks have already been stored.
    itsChartID = itsContext.ExtractMeasurementsChart(chosen, organisation);
    WDialog::OnOK();
}

void WExtractMeasurementsChartDialog::OnCancel() { WDialog::OnCancel(); }

void WExtractMeasurementsChartDialog::RegisterViewCommand() {
    WMeasurementsView::SetCommandHandler(
        kCmdExtractChart,
        {[](WMeasurementsView& view) {
             try {
                 // A failing check disables the command instead of raising. The handler below
                 // catches nothing, so an XException from the constructor propagates out of it.
                 return XMeasurementChartingHelper::CanExtractMeasurementsChart(view);
             } catch (const XException&) {
                 return false;
             }
         },
         [](WMeasurementsView& view) {
             WExtractMeasurementsChartDialog dialog(view);
             dialog.DoModal();
         }});
}
