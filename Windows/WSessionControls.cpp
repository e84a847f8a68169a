/*
 * Lays out the session strip and passes every command of its controls, unchanged, to the parent
 * callback given at construction.
 */
#include "WSessionControls.h"

#include "ModuleDialogs.h"

WSessionControls::WSessionControls(Parent_t parent) : WDialog(kDlgSessionControls), itsParent(std::move(parent)) {}

void WSessionControls::Setup(bool hasTrackModule) {
    CheckRadioButton(kCtlObjectsButton, kCtlSummaryButton, kCtlObjectsButton);
    if (hasTrackModule) return;
    ShowItem(kCtlTrackButton, false);
    // The gap left by the hidden track button: with track at left 100 and summary at 180, the
    // shift is 80, so summary moves to 100 and delete also moves 80 left.
    const SInt32 shift = GetItem(kCtlSummaryButton).itsSpec.itsRect.itsLeft -
                         GetItem(kCtlTrackButton).itsSpec.itsRect.itsLeft;
    for (SInt32 id : {kCtlSummaryButton, kCtlDeleteSession}) {
        XRect rect = GetItem(id).itsSpec.itsRect;
        MoveItem(id, XRect{rect.itsLeft - shift, rect.itsTop, rect.itsRight - shift, rect.itsBottom});
    }
}

void WSessionControls::OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) {
    if (itsParent) itsParent(controlID, event, itemIndex);
}
