/*
 * Wraps one check-list control of a dialog so callers address rows by index; each call forwards to
 * the dialog with the stored control ID. A row's index is its position in the list, as AddString
 * returned it.
 */
#include "WMeasurementCheckboxTable.h"

#include "CorvaneInternalError.h"

WMeasurementCheckboxTable::WMeasurementCheckboxTable(WDialog* parentDialog, SInt32 controlID)
    : itsDialog(parentDialog), itsControlID(controlID) {
    XAssertAt(parentDialog, "WMeasurementCheckboxTable", 40);
}

void WMeasurementCheckboxTable::AddRow(const XString& label, bool checked) {
    // Without a dialog, AddRow and RemoveAllRows do nothing and GetRowCount answers 0, so loops
    // bounded by GetRowCount do not run.
    if (!itsDialog) return;
    const SInt32 row = itsDialog->AddString(itsControlID, label);
    itsDialog->SetItemCheck(itsControlID, row, checked ? 1 : 0);
}

void WMeasurementCheckboxTable::RemoveAllRows() {
    if (itsDialog) itsDialog->ResetContent(itsControlID);
}

SInt32 WMeasurementCheckboxTable::GetRowCount() const { return itsDialog ? itsDialog->GetCount(itsControlID) : 0; }

XString WMeasurementCheckboxTable::GetLabel(SInt32 row) const { return itsDialog->GetListText(itsControlID, row); }

bool WMeasurementCheckboxTable::IsChecked(SInt32 row) const { return itsDialog->GetItemCheck(itsControlID, row) != 0; }

void WMeasurementCheckboxTable::SetChecked(SInt32 row, bool checked) {
    itsDialog->SetItemCheck(itsControlID, row, checked ? 1 : 0);
}

void WMeasurementCheckboxTable::EnableRow(SInt32 row, bool enable) {
    itsDialog->EnableListItem(itsControlID, row, enable);
}

bool WMeasurementCheckboxTable::IsRowEnabled(SInt32 row) const {
    return itsDialog->IsListItemEnabled(itsControlID, row);
}

bool WMeasurementCheckboxTable::IsRowClick(SInt32 controlID, XDialogEvent event) const {
    // Only an item-check change on this table's own control counts; events on other controls are
    // not row clicks.
    return controlID == itsControlID && event == XDialogEvent::kItemCheckChange;
}
