/*
 * Lists a session's choosable columns as check-box rows and stores which display names are shown
 * in the session's preferences as one undo step. InitSelf orders the rows by the user's table
 * layout and ticks them from the stored choices. OnCommand keeps rows of one name in step, and
 * OnOK writes only changed names. A write failure is caught in OnOK, ends the dialog with Cancel,
 * and is rethrown by RunModal after DoModal returns.
 */
#include "WHideShowColumnsDialog.h"

#include <set>

#include "ViewDialogs.h"
#include "WMeasurementsSessionTable.h"
#include "WMeasurementsTableLayout.h"
#include "XMeasurementDisplayStrategy.h"
#include "XSamplePrefsSaver.h"
#include "XUndoSample.h"
#include "XUserPrefsSaver.h"

namespace {
const XString kUndoName = "Hide/Show Columns";
}

WHideShowColumnsDialog::WHideShowColumnsDialog(std::vector<XColumnPair> columns, UInt32 sessionID)
    : WDialog(kDlgHideShowColumns), itsColumns(std::move(columns)), itsSessionID(sessionID) {}

bool WHideShowColumnsDialog::RunCommand(WMeasurementsSessionTable& table) {
    WHideShowColumnsDialog dialog(table.GetChoosableColumns(), table.GetSessionID());
    // A dialog closed with OK but with no change still answers false, so the caller need not
    // rebuild.
    return dialog.RunModal() == kIDOK && dialog.HasChanged();
}

SInt32 WHideShowColumnsDialog::RunModal() {
    itsFailure = nullptr;
    const SInt32 result = DoModal();
    if (itsFailure) std::rethrow_exception(itsFailure);
    return result;
}

void WHideShowColumnsDialog::InitSelf() {
    ResetContent(kCtlColumnList);
    // The layout names channels only in tables of several channels.
    std::set<XString> channels;
    // Columns without a strategy are ignored here and below, and they get no row.
    for (const XColumnPair& column : itsColumns)
        if (column.itsStrategy && !column.itsChannelName.empty()) channels.insert(column.itsChannelName);

    std::vector<WMeasurementsTableLayout::Column> entries;
    for (const XColumnPair& column : itsColumns) {
        if (!column.itsStrategy) continue;
        WMeasurementsTableLayout::Column entry;
        entry.itsDisplayName = column.itsStrategy->GetDisplayName();
        entry.itsChannelName = channels.size() > 1 ? column.itsChannelName : XString();
        entries.push_back(entry);
    }
    XUserPrefsSaver layoutPrefs;
    const auto ordered = WMeasurementsTableLayout(layoutPrefs, WMeasurementsSessionTable::GetLayoutSection())
                             .Apply(entries);

    XSamplePrefsSaver prefs(itsSessionID);
    for (const auto& entry : ordered) {
        // Only the display name is shown and stored, so in a table of several channels several
        // rows can carry one name.
        const SInt32 item = AddString(kCtlColumnList, entry.itsDisplayName);
        // An absent entry reads as 1, meaning shown, so its row is ticked.
        const bool hidden =
            prefs.Read8Defaulted(WMeasurementsSessionTable::kHideShowColumnsSection, entry.itsDisplayName, 1) == 0;
        SetItemCheck(kCtlColumnList, item, hidden ? 0 : 1);
    }
}

std::vector<SInt32> WHideShowColumnsDialog::GetCheckedItems() const {
    std::vector<SInt32> checked;
    for (SInt32 i = 0; i < GetCount(kCtlColumnList); ++i)
        if (GetItemCheck(kCtlColumnList, i) == 1) checked.push_back(i);
    return checked;
}

void WHideShowColumnsDialog::CheckAll(SInt32 state) {
    // Every row gets one state, so same-named rows need no syncing here.
    for (SInt32 i = 0; i < GetCount(kCtlColumnList); ++i) SetItemCheck(kCtlColumnList, i, state);
}

void WHideShowColumnsDialog::OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) {
    if (controlID == kCtlShowAllColumns && event == XDialogEvent::kClicked) {
        CheckAll(1);
    } else if (controlID == kCtlHideAllColumns && event == XDialogEvent::kClicked) {
        CheckAll(0);
    } else if (controlID == kCtlColumnList && event == XDialogEvent::kItemCheckChange && itemIndex >= 0) {
        // One choice per display name: the rows of the same name in other
        // channels follow, so that OK does not store one row's choice over another's.
        const XString name = GetListText(kCtlColumnList, itemIndex);
        const SInt32 state = GetItemCheck(kCtlColumnList, itemIndex);
        for (SInt32 i = 0; i < GetCount(kCtlColumnList); ++i)
            if (i != itemIndex && GetListText(kCtlColumnList, i) == name && GetItemCheck(kCtlColumnList, i) != state)
                SetItemCheck(kCtlColumnList, i, state);
    }
}

void WHideShowColumnsDialog::OnOK() {
    const XString& section = WMeasurementsSessionTable::kHideShowColumnsSection;
    try {
        // All writes are one undo step: stored together or not at all.
        std::unique_ptr<XUndoSample> undo;
        XSamplePrefsSaver prefs(itsSessionID);
        for (SInt32 i = 0; i < GetCount(kCtlColumnList); ++i) {
            const XString name = GetListText(kCtlColumnList, i);
            const UInt8 state = GetItemCheck(kCtlColumnList, i) == 1 ? 1 : 0;
            // Unchanged names are skipped. Once one row of a name is written, its same-named rows
            // read back equal and are skipped too.
            if (prefs.Read8Defaulted(section, name, 1) == state) continue;
            // The undo step is opened only at the first real change, so an OK with no changes
            // records no step.
            if (!undo) undo = std::make_unique<XUndoSample>(kUndoName);
            prefs.Write8(section, name, state);
            itsChanged = true;
        }
        if (undo) undo->Commit();
    } catch (...) {
        // Reset so that HasChanged answers false after a failure.
        itsChanged = false;
        itsFailure = std::current_exception();
        EndDialog(kIDCANCEL);
        return;
    }
    EndDialog(kIDOK);
}
