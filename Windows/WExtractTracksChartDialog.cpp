/*
 * Offers three ways to chart tracks as radio buttons and makes the chart on OK through
 * XMeasurementChartingHelper. The user preference stores the choice as 1 for relative, 2 for
 * absolute, and 3 for heading and distance. InitSelf and OnOK must keep that mapping in step.
 */
#include "WExtractTracksChartDialog.h"

#include "ChartDialogs.h"
#include "CorvaneInternalError.h"
#include "WMeasurementsView.h"
#include "XException.h"
#include "XUserPrefsSaver.h"

WExtractTracksChartDialog::WExtractTracksChartDialog(const XMemntSelectionProtocol& source)
    : WDialog(ChartTracksTemplate()), itsContext(source) {}

void WExtractTracksChartDialog::InitSelf() {
    // With nothing stored the choice is relative positions (1); any other stored value asserts and
    // leaves no button checked.
    switch (XUserPrefsSaver().Read8Defaulted(kSection, kKey, 1)) {
    case 1: CheckRadioButton(kCtlRelativePositions, kCtlHeadingAndDistance, kCtlRelativePositions); break;
    case 2: CheckRadioButton(kCtlRelativePositions, kCtlHeadingAndDistance, kCtlAbsolutePositions); break;
    case 3: CheckRadioButton(kCtlRelativePositions, kCtlHeadingAndDistance, kCtlHeadingAndDistance); break;
    default: XAssertAt(false, "WExtractTracksChartDialog", 30); break;
    }
}

void WExtractTracksChartDialog::OnOK() {
    // Absolute (2) is the fallback when neither of the other buttons is checked.
    UInt32 option = XMeasurementChartingHelper::kAbsolutePositions;
    UInt8 stored = 2;
    if (GetCheck(kCtlRelativePositions)) {
        option = XMeasurementChartingHelper::kRelativePositions;
        stored = 1;
    } else if (GetCheck(kCtlHeadingAndDistance)) {
        option = XMeasurementChartingHelper::kHeadingAndDistance;
        stored = 3;
    }
    // The choice is remembered only when the chart was made.
    itsChartID = itsContext.ChartTracks(option);
    XUserPrefsSaver().Write8(kSection, kKey, stored);
    WDialog::OnOK();
}

void WExtractTracksChartDialog::OnCancel() { WDialog::OnCancel(); }

void WExtractTracksChartDialog::RegisterViewCommand() {
    WMeasurementsView::SetCommandHandler(
        kCmdChartTracks,
        {[](WMeasurementsView& view) {
             try {
                 // A failing check disables the command rather than raising.
                 return XMeasurementChartingHelper::CanChartTracks(view);
             } catch (const XException&) {
                 return false;
             }
         },
         [](WMeasurementsView& view) {
             WExtractTracksChartDialog dialog(view);
             dialog.DoModal();
         }});
}
