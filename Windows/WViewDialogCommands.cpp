/*
 * Registers three measurements-view command handlers. Each handler first checks its precondition,
 * and if the check fails it reports an internal error and returns without opening a dialog.
 */
#include "WViewDialogCommands.h"

#include "CorvaneInternalError.h"
#include "WChangeObjectColourDialog.h"
#include "WHideShowColumnsDialog.h"
#include "WMeasurementsView.h"
#include "WSessionArithmeticDialog.h"
#include "XViewManager.h"

namespace {
constexpr const char* kSource = "WMeasurementsView";
constexpr UInt32 kAllChanges = 0xFFFFFFFF;

void RunColumns(WMeasurementsView& view) {
    // The columns command needs a current table.
    WMeasurementsSessionTable* table = view.GetCurrentTable();
    if (!table) {
        CorvaneInternalError("currentTable", kSource, 1121);
        return;
    }
    // The tables rebuild their columns from the stored choices.
    if (WHideShowColumnsDialog::RunCommand(*table)) view.SampleChanged(kAllChanges);
}

void RunChangeColours(WMeasurementsView& view) {
    WMeasurementsSessionTable* table = view.GetCurrentTable();
    // Recolouring is allowed only on the view's objects table or track table, not on any other
    // table.
    if (!table || (table != &view.GetObjectsTable() && table != &view.GetTrackTable())) {
        CorvaneInternalError("table", kSource, 1057);
        return;
    }
    WChangeObjectColourDialog::RunCommand(*table);
}

void RunSessionArithmetic(WMeasurementsView&) {
    // The arithmetic dialog is opened on the view manager's top view, not on this view.
    XView* top = XViewManager::GetManager().GetTopView();
    if (!top) {
        CorvaneInternalError("topView", kSource, 1247);
        return;
    }
    WSessionArithmeticDialog::RunCommand(top);
}
}  // namespace

void RegisterViewDialogCommands() {
    WMeasurementsView::SetCommandHandler(kCmdColumns, {nullptr, RunColumns});
    WMeasurementsView::SetCommandHandler(kCmdChangeColours, {nullptr, RunChangeColours});
    WMeasurementsView::SetCommandHandler(kCmdSessionArithmetic, {nullptr, RunSessionArithmetic});
}
