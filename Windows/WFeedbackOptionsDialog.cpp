/*
 * Edits the measurement feedback options in a dialog seeded from XMeasureFeedbackHelper's current
 * values and, after OK, writes them back through its setters. The fields hold the values passed
 * in; InitSelf copies them to the controls, and OnOK copies the controls back.
 */
#include "WFeedbackOptionsDialog.h"

#include "ModuleDialogs.h"
#include "XMeasureFeedbackHelper.h"

WFeedbackOptionsDialog::WFeedbackOptionsDialog(double opacity, bool showIDs, bool showObjects, bool showOutlines,
                                               bool currentTpOnly)
    : WDialog(kDlgFeedbackOptions), itsOpacity(opacity), itsShowIDs(showIDs), itsShowObjects(showObjects),
      itsShowOutlines(showOutlines), itsCurrentTpOnly(currentTpOnly) {}

void WFeedbackOptionsDialog::InitSelf() {
    SetRange(kCtlOpacitySlider, 0, 255);
    // The 0..1 opacity becomes a slider position by truncation. For example, 0.5 gives 127, which
    // OnOK turns back into about 0.498, so a round trip can lower the value slightly.
    SetPos(kCtlOpacitySlider, SInt32(itsOpacity * 255.0));
    SetCheck(kCtlShowIDs, itsShowIDs ? 1 : 0);
    SetCheck(kCtlShowObjects, itsShowObjects ? 1 : 0);
    SetCheck(kCtlShowOutlines, itsShowOutlines ? 1 : 0);
    SetCheck(kCtlShowCurrentTpOnly, itsCurrentTpOnly ? 1 : 0);
    // Same rule as OnCommand, applied to the starting state.
    EnableItem(kCtlOpacitySlider, GetCheck(kCtlShowObjects) == 1);
}

void WFeedbackOptionsDialog::OnCommand(SInt32 controlID, XDialogEvent event, SInt32) {
    if (controlID == kCtlShowObjects && event == XDialogEvent::kClicked)
        EnableItem(kCtlOpacitySlider, GetCheck(kCtlShowObjects) == 1);
}

void WFeedbackOptionsDialog::OnOK() {
    // Read even when the slider is disabled: it keeps its last position.
    itsOpacity = GetPos(kCtlOpacitySlider) / 255.0;
    itsShowIDs = GetCheck(kCtlShowIDs) == 1;
    itsShowObjects = GetCheck(kCtlShowObjects) == 1;
    itsShowOutlines = GetCheck(kCtlShowOutlines) == 1;
    itsCurrentTpOnly = GetCheck(kCtlShowCurrentTpOnly) == 1;
    WDialog::OnOK();
}

bool WFeedbackOptionsDialog::RunCommand() {
    using H = XMeasureFeedbackHelper;
    WFeedbackOptionsDialog dialog(H::GetFeedbackOpacity(), H::GetShowIDs(), H::GetShowObjects(), H::GetShowOutlines(),
                                  H::GetShowCurrentTpOnly());
    // Cancel leaves every option as it was.
    if (dialog.DoModal() != kIDOK) return false;
    H::SetFeedbackOpacity(dialog.GetOpacity());
    H::SetShowIDs(dialog.GetShowIDs());
    H::SetShowOutlines(dialog.GetShowOutlines());
    H::SetShowObjects(dialog.GetShowObjects());
    H::SetShowCurrentTpOnly(dialog.GetCurrentTpOnly());
    return true;
}
