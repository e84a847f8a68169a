/*
 * Builds the module's session strip and rename dialog templates and adds them to the host's
 * template registry. Unlike the chart dialogs, these rectangles are written directly as left, top,
 * right and bottom edges.
 */
#include "ModuleDialogs.h"

#include "XDialogTemplate.h"

namespace {
XString Text(UInt32 id) {
    // Fills the text from the string resource with this ID.
    XString text;
    text.LoadStringA(id);
    return text;
}

// The strip above the tables: session combo box, the three table buttons and the delete button.
XDialogTemplate SessionControls() {
    using K = XDialogControlKind;
    XDialogTemplate t{kDlgSessionControls, XString(), 236, 18, {}};
    t.Add(kCtlSessionCombo, K::kComboBox, "", {3, 3, 150, 15}, true);
    t.Add(kCtlObjectsButton, K::kRadioButton, "Objects", {156, 2, 176, 16}, true);
    t.Add(kCtlTrackButton, K::kRadioButton, "Track", {178, 2, 198, 16});
    t.Add(kCtlSummaryButton, K::kRadioButton, "Summary", {200, 2, 220, 16});
    t.Add(kCtlDeleteSession, K::kButton, "Delete", {226, 2, 246, 16}, true);
    // The icons are listed in the order the controls are added (Objects, Track, Summary, Delete)
    // and must stay in that order.
    const SInt32 icons[] = {kIconObjects, kIconTrack, kIconSummary, kIconDelete};
    // Index 0 is the combo box, so it gets no icon. Every other control is made push-like and
    // given the icon at i - 1 and a tooltip loaded by its own ID.
    for (size_t i = 1; i < t.itsControls.size(); ++i) {
        XDialogControlSpec& spec = t.itsControls[i];
        spec.itsPushLike = true;
        spec.itsIcon = icons[i - 1];
        spec.itsTooltip = Text(UInt32(spec.itsID));
    }
    // The width grows from 236 to 250, beyond the Delete button's right edge at 246.
    t.itsWidth = 250;
    return t;
}

XDialogTemplate RenameSession() {
    using K = XDialogControlKind;
    XDialogTemplate t{kDlgRenameSession, "Rename session", 187, 48, {}};
    t.Add(kCtlRenameEdit, K::kEdit, "", {7, 7, 180, 21}, true)
        .Add(kIDOK, K::kDefaultButton, "OK", {76, 28, 126, 42}, true)
        .Add(kIDCANCEL, K::kButton, "Cancel", {130, 28, 180, 42});
    return t;
}
}  // namespace

void RegisterModuleDialogs() {
    XDialogTemplateRegistry& registry = XDialogTemplateRegistry::Get();
    registry.Add(SessionControls());
    registry.Add(RenameSession());
}
