#pragma once
// A column of check-box rows inside a dialog, one row per measurement. It
// lives over the dialog's check-list control; a click on a row's box reaches
// the dialog as its command 11806 (the dialog's OnCommand sees the control's
// item-check event with the row).
#include "WDialog.h"

class WMeasurementCheckboxTable {
public:
    // The table over `controlID` of `parentDialog`. Without a parent dialog the
    // table reports the internal error "parentDialog" and holds no rows.
    WMeasurementCheckboxTable(WDialog* parentDialog, SInt32 controlID);

    SInt32 GetControlID() const { return itsControlID; }
    bool IsCreated() const { return itsDialog != nullptr; }

    // Appends a row at the bottom.
    void AddRow(const XString& label, bool checked);
    void RemoveAllRows();
    SInt32 GetRowCount() const;
    XString GetLabel(SInt32 row) const;
    bool IsChecked(SInt32 row) const;
    void SetChecked(SInt32 row, bool checked);
    void EnableRow(SInt32 row, bool enable);
    bool IsRowEnabled(SInt32 row) const;
    // Whether a dialog event on `controlID` is a click on one of the table's boxes.
    bool IsRowClick(SInt32 controlID, XDialogEvent event) const;

private:
    WDialog* itsDialog;
    SInt32 itsControlID;
};
