/*
 * Opens with the given name fully selected and focused; OK copies the edit's text into itsText
 * before the base OK handling, so GetText returns it.
 */
#include "WRenameSessionDialog.h"

#include "ModuleDialogs.h"

WRenameSessionDialog::WRenameSessionDialog(const XString& name) : WDialog(kDlgRenameSession), itsText(name) {}

void WRenameSessionDialog::InitSelf() {
    SetItemText(kCtlRenameEdit, itsText);
    SetEditSel(kCtlRenameEdit, 0, -1);
    SetFocusItem(kCtlRenameEdit);
}

void WRenameSessionDialog::OnOK() {
    itsText = GetItemText(kCtlRenameEdit);
    WDialog::OnOK();
}
