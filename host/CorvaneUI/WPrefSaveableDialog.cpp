/*
 * Restores the listed controls from the user's preferences when the dialog initialises and writes
 * them back on OK. Each control has its own key built from its ID. The control's kind in the
 * template decides whether a check, text, slider position or list selection is read or written;
 * other kinds, and IDs the template lacks, are skipped.
 */
#include "WPrefSaveableDialog.h"

#include <string>

#include "XUserPrefsSaver.h"

namespace {
// Example: control 1003 is stored under the key "Control 1003".
XString KeyOf(SInt32 controlID) { return XString("Control " + std::to_string(controlID)); }
}  // namespace

WPrefSaveableDialog::WPrefSaveableDialog(SInt32 templateID, const XString& prefName,
                                         std::vector<SInt32> savedControls)
    : WDialog(templateID), itsPrefName(prefName), itsSavedControls(std::move(savedControls)) {}

void WPrefSaveableDialog::OnInitDialog() {
    XUserPrefsSaver prefs;
    for (SInt32 id : itsSavedControls) {
        // A control with no saved entry keeps the state its template gave it.
        if (!HasItem(id) || !prefs.EntryExists(itsPrefName, KeyOf(id)))
            continue;
        switch (GetItem(id).itsSpec.itsKind) {
        case XDialogControlKind::kCheckBox:
        case XDialogControlKind::kRadioButton:
            SetCheck(id, SInt32(prefs.Read32(itsPrefName, KeyOf(id), 0)));
            break;
        case XDialogControlKind::kEdit:
            SetItemText(id, prefs.ReadString(itsPrefName, KeyOf(id), kEmptyString));
            break;
        case XDialogControlKind::kSlider:
            SetPos(id, SInt32(prefs.Read32(itsPrefName, KeyOf(id), 0)));
            break;
        case XDialogControlKind::kComboBox:
        case XDialogControlKind::kListBox:
            // A missing value defaults to UInt32(-1), which becomes -1 as SInt32 and so means no
            // selection; a saved -1 round-trips the same way.
            SetCurSel(id, SInt32(prefs.Read32(itsPrefName, KeyOf(id), UInt32(-1))));
            break;
        default:
            break;
        }
    }
    // The base runs last, so InitSelf sees the restored values and may still override them.
    WDialog::OnInitDialog();
}

void WPrefSaveableDialog::SaveControls() {
    XUserPrefsSaver prefs;
    for (SInt32 id : itsSavedControls) {
        if (!HasItem(id))
            continue;
        switch (GetItem(id).itsSpec.itsKind) {
        case XDialogControlKind::kCheckBox:
        case XDialogControlKind::kRadioButton:
            prefs.Write32(itsPrefName, KeyOf(id), UInt32(GetCheck(id)));
            break;
        case XDialogControlKind::kEdit:
            prefs.WriteString(itsPrefName, KeyOf(id), GetItemText(id));
            break;
        case XDialogControlKind::kSlider:
            prefs.Write32(itsPrefName, KeyOf(id), UInt32(GetPos(id)));
            break;
        case XDialogControlKind::kComboBox:
        case XDialogControlKind::kListBox:
            prefs.Write32(itsPrefName, KeyOf(id), UInt32(GetCurSel(id)));
            break;
        default:
            break;
        }
    }
}

void WPrefSaveableDialog::OnOK() {
    // Values are saved before the base handling runs; OnCancel is not overridden, so cancelling
    // saves nothing.
    SaveControls();
    WDialog::OnOK();
}
