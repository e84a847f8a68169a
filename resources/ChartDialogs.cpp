/*
 * Builds the two chart dialogs' templates as lists of controls with their texts and positions, and
 * adds them to the host's registry. Positions are written as x, y, width and height, and At turns
 * them into the left, top, right and bottom edges that XRect holds.
 */
#include "ChartDialogs.h"

namespace {
// A rectangle from a position and a size, as the layouts give them.
XRect At(SInt32 x, SInt32 y, SInt32 width, SInt32 height) { return {x, y, x + width, y + height}; }
}  // namespace

XDialogTemplate ExtractChartTemplate() {
    using K = XDialogControlKind;
    // The template is 264 by 251. The rightmost button ends at 257 across and the bottom row at
    // 245 down, so all controls fit.
    XDialogTemplate t{kDlgExtractChart, "Extract Chart", 264, 251, {}};
    t.Add(0, K::kStatic, "Organize data into:", At(7, 7, 63, 8))
        .Add(kCtlSinglePlot, K::kRadioButton, "&Single Plot", At(29, 20, 49, 10), true)
        .Add(kCtlPlotPerTimepoint, K::kRadioButton, "Plot for each &Timepoint", At(29, 35, 89, 10))
        .Add(kCtlPlotPerTrackingID, K::kRadioButton, "Plot for each Tracking &ID", At(29, 50, 95, 10))
        .Add(0, K::kStatic, "Select measurements to extract:", At(7, 64, 106, 8), true)
        .Add(kCtlTablePlaceholder, K::kCheckListBox, "", At(7, 77, 250, 147), true)
        .Add(kCtlSelectAll, K::kButton, "Select &All", At(7, 231, 50, 14), true)
        .Add(kCtlSelectNone, K::kButton, "Select &None", At(67, 231, 50, 14))
        .Add(kIDOK, K::kDefaultButton, "OK", At(150, 231, 50, 14))
        .Add(kIDCANCEL, K::kButton, "Cancel", At(207, 231, 50, 14));
    return t;
}

XDialogTemplate ChartTracksTemplate() {
    using K = XDialogControlKind;
    XDialogTemplate t{kDlgChartTracks, "Chart Tracks", 176, 90, {}};
    // The three radio buttons pick how track data is extracted, above the OK and Cancel buttons.
    t.Add(0, K::kStatic, "Extract track data as:", At(7, 7, 71, 8))
        .Add(kCtlRelativePositions, K::kRadioButton, "&Relative track positions", At(21, 21, 90, 10), true)
        .Add(kCtlAbsolutePositions, K::kRadioButton, "&Absolute track positions", At(21, 35, 92, 10))
        .Add(kCtlHeadingAndDistance, K::kRadioButton, "&Heading and distance", At(21, 49, 85, 10))
        .Add(kIDOK, K::kDefaultButton, "OK", At(63, 69, 50, 14), true)
        .Add(kIDCANCEL, K::kButton, "Cancel", At(119, 69, 50, 14));
    return t;
}

// Both templates are added to the same registry object returned by XDialogTemplateRegistry::Get.
void RegisterChartDialogs() {
    XDialogTemplateRegistry::Get().Add(ExtractChartTemplate());
    XDialogTemplateRegistry::Get().Add(ChartTracksTemplate());
}
