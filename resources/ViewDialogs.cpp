/*
 * Builds the dialog templates for the measurements view's session arithmetic, hide/show columns
 * and object colour dialogs, and registers them. Each builder starts from a dialog ID, title and
 * size, then chains Add calls that give each control its ID, kind, text and rectangle.
 * RegisterViewDialogs adds one fresh copy of each template to the shared registry from
 * XDialogTemplateRegistry::Get(). The control IDs come from ViewDialogs.h.
 */
#include "ViewDialogs.h"

#include "XDialogTemplate.h"

namespace {
using K = XDialogControlKind;

XDialogTemplate SessionArithmetic() {
    // Rectangles read as left, top, right, bottom. The combo boxes end at x 400 inside a width of
    // 407, which leaves the same 7-unit margin on the right as the labels keep on the left at x 7.
    XDialogTemplate t{kDlgSessionArithmetic, "Measurement Session Arithmetic", 407, 205, {}};
    t.Add(kCtlLabelSessionOne, K::kStatic, "Combine this session:", {7, 9, 97, 19})
        .Add(kCtlArithmeticSessionOne, K::kComboBox, "", {100, 7, 400, 19}, true)
        .Add(kCtlLabelSessionTwo, K::kStatic, "With this session:", {7, 26, 97, 36})
        .Add(kCtlArithmeticSessionTwo, K::kComboBox, "", {100, 24, 400, 36}, true)
        .Add(kCtlLabelOperation, K::kStatic, "Using this operator:", {7, 43, 97, 53})
        .Add(kCtlArithmeticOperation, K::kComboBox, "", {100, 41, 400, 53}, true)
        .Add(kCtlDescriptionFrame, K::kGroupBox, "Description", {7, 60, 400, 180})
        .Add(kCtlArithmeticDescription, K::kEdit, "", {14, 72, 393, 174}, true)
        .Add(kIDOK, K::kDefaultButton, "&Calculate", {296, 185, 346, 199}, true)
        .Add(kIDCANCEL, K::kButton, "Cancel", {350, 185, 400, 199});
    // Add takes no multi-line or read-only setting, so the description edit is found again by its
    // ID after the chain. The chained assignment sets both flags to true.
    for (XDialogControlSpec& control : t.itsControls)
        if (control.itsID == kCtlArithmeticDescription) control.itsMultiLine = control.itsReadOnly = true;
    return t;
}

XDialogTemplate HideShowColumns() {
    XDialogTemplate t{kDlgHideShowColumns, "Hide / Show Columns", 186, 220, {}};
    // The check list fills the dialog down to y 176. Show All and Hide All sit below it, and OK
    // and Cancel sit at the bottom right.
    t.Add(kCtlColumnList, K::kCheckListBox, "", {7, 7, 179, 176}, true)
        .Add(kCtlShowAllColumns, K::kButton, "&Show All", {7, 182, 57, 196}, true)
        .Add(kCtlHideAllColumns, K::kButton, "&Hide All", {61, 182, 111, 196})
        .Add(kIDOK, K::kDefaultButton, "OK", {75, 201, 125, 215}, true)
        .Add(kIDCANCEL, K::kButton, "Cancel", {129, 201, 179, 215});
    return t;
}

XDialogTemplate ChangeObjectColour() {
    XDialogTemplate t{kDlgChangeObjectColour, "Change color of selected objects", 186, 86, {}};
    // The colour button at x 95 to 140, y 22 to 36 is placed level with the "Custom color:" radio
    // button (y 24 to 34), just to its right.
    t.Add(kCtlContrastingColours, K::kRadioButton, "Use contrasting colors", {7, 7, 179, 17}, true)
        .Add(kCtlCustomColour, K::kRadioButton, "Custom color:", {7, 24, 90, 34})
        .Add(kCtlRainbowColours, K::kRadioButton, "Use rainbow colors", {7, 41, 179, 51})
        .Add(kCtlColourButton, K::kColourButton, "", {95, 22, 140, 36}, true)
        .Add(kIDOK, K::kDefaultButton, "&Change", {75, 65, 125, 79}, true)
        .Add(kIDCANCEL, K::kButton, "Cancel", {129, 65, 179, 79});
    return t;
}
}  // namespace

// Each call adds three newly built templates. The registry keeps them under their dialog IDs from
// ViewDialogs.h.
void RegisterViewDialogs() {
    XDialogTemplateRegistry& registry = XDialogTemplateRegistry::Get();
    registry.Add(SessionArithmetic());
    registry.Add(HideShowColumns());
    registry.Add(ChangeObjectColour());
}
