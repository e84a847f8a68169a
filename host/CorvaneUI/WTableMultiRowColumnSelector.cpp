/*
 * Keeps the selection as one row-major bit per cell, plus a count of selected cells per row and an
 * overall count, so row and whole-selection questions need no scan of the cells. Single-cell and
 * row changes go through SetCellQuietly, which keeps those counts in step, and announce once at
 * the end if anything changed. Select-all, clear and reverse rewrite the arrays directly and set
 * the counts to match. Changed reaches the handler only while no WTableSelectorChangedLock is
 * held.
 */
#include "WTableMultiRowColumnSelector.h"

#include <algorithm>

#include "CorvaneInternalError.h"

void WTableMultiRowColumnSelector::Resize(SInt32 rows, SInt32 columns) {
    // Negative sizes count as zero; an unchanged size returns without touching the selection or
    // announcing.
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    if (rows == itsRows && columns == itsColumns) return;
    // The old cells are copied before the arrays are cleared, then the overlapping region is
    // replayed through SetCellQuietly to rebuild the counts. Example: shrinking 3x4 to 2x2 keeps
    // only rows 0–1, columns 0–1.
    Snapshot old = GetSelection();
    UInt64 oldCount = itsSelectedCount;
    itsRows = rows;
    itsColumns = columns;
    itsCells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), false);
    itsRowCounts.assign(static_cast<size_t>(rows), 0);
    itsSelectedCount = 0;
    SInt32 keepRows = std::min(rows, old.itsRows);
    SInt32 keepColumns = std::min(columns, old.itsColumns);
    for (SInt32 r = 0; r < keepRows; ++r)
        for (SInt32 c = 0; c < keepColumns; ++c)
            if (old.itsCells[static_cast<size_t>(r) * old.itsColumns + c]) SetCellQuietly(r, c, true);
    // The count can only fall here, when selected cells lay outside the new size, so a resize that
    // drops no selected cell is not announced.
    if (itsSelectedCount != oldCount) Changed();
}

bool WTableMultiRowColumnSelector::IsValidCell(SInt32 row, SInt32 column) const {
    return row >= 0 && row < itsRows && column >= 0 && column < itsColumns;
}

bool WTableMultiRowColumnSelector::SetCellQuietly(SInt32 row, SInt32 column, bool select) {
    size_t index = IndexOf(row, column);
    // Setting a cell to its current state changes no count and returns false, which tells callers
    // there is nothing to announce.
    if (itsCells[index] == select) return false;
    itsCells[index] = select;
    itsRowCounts[row] += select ? 1 : -1;
    if (select)
        ++itsSelectedCount;
    else
        --itsSelectedCount;
    return true;
}

bool WTableMultiRowColumnSelector::SetRowQuietly(SInt32 row, bool select) {
    bool changed = false;
    for (SInt32 c = 0; c < itsColumns; ++c) changed |= SetCellQuietly(row, c, select);
    return changed;
}

void WTableMultiRowColumnSelector::Changed() {
    if (itsLockCount == 0 && itsChangeHandler) itsChangeHandler();
}

void WTableMultiRowColumnSelector::SelectCell(SInt32 row, SInt32 column, bool select) {
    XAssertAt(IsValidCell(row, column), "WTableMultiRowColumnSelector", __LINE__);
    // Out-of-range coordinates are ignored after the assertion reports them.
    if (!IsValidCell(row, column)) return;
    if (SetCellQuietly(row, column, select)) Changed();
}

void WTableMultiRowColumnSelector::SelectRow(SInt32 row, bool select) {
    XAssertAt(row >= 0 && row < itsRows, "WTableMultiRowColumnSelector", __LINE__);
    if (row < 0 || row >= itsRows) return;
    if (SetRowQuietly(row, select)) Changed();
}

void WTableMultiRowColumnSelector::SelectRows(const std::vector<SInt32>& rows) {
    bool changed = false;
    for (SInt32 row : rows) {
        XAssertAt(row >= 0 && row < itsRows, "WTableMultiRowColumnSelector", __LINE__);
        if (row >= 0 && row < itsRows) changed |= SetRowQuietly(row, true);
    }
    if (changed) Changed();
}

void WTableMultiRowColumnSelector::SelectRowRange(SInt32 first, SInt32 last) {
    // Example: (7, 2) on a 5-row table becomes rows 2 to 4; a range wholly outside the table
    // leaves the loop empty.
    if (first > last) std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, itsRows - 1);
    bool changed = false;
    for (SInt32 row = first; row <= last; ++row) changed |= SetRowQuietly(row, true);
    if (changed) Changed();
}

void WTableMultiRowColumnSelector::SelectAllCells() {
    // Returns silently when everything is already selected, which includes an empty grid (0 == 0).
    if (itsSelectedCount == itsCells.size()) return;
    std::fill(itsCells.begin(), itsCells.end(), true);
    std::fill(itsRowCounts.begin(), itsRowCounts.end(), itsColumns);
    itsSelectedCount = itsCells.size();
    Changed();
}

void WTableMultiRowColumnSelector::UnselectAllCells() {
    if (itsSelectedCount == 0) return;
    std::fill(itsCells.begin(), itsCells.end(), false);
    std::fill(itsRowCounts.begin(), itsRowCounts.end(), 0);
    itsSelectedCount = 0;
    Changed();
}

void WTableMultiRowColumnSelector::ReverseSelection() {
    if (itsCells.empty()) return;
    // flip inverts every bit; each row count becomes the column count minus its old value, so 1 of
    // 4 becomes 3.
    itsCells.flip();
    for (SInt32& count : itsRowCounts) count = itsColumns - count;
    itsSelectedCount = itsCells.size() - itsSelectedCount;
    Changed();
}

bool WTableMultiRowColumnSelector::IsCellSelected(SInt32 row, SInt32 column) const {
    return IsValidCell(row, column) && itsCells[IndexOf(row, column)];
}

bool WTableMultiRowColumnSelector::IsRowSelected(SInt32 row) const {
    // Uses the per-row count, so a row with any one selected cell counts as selected.
    return row >= 0 && row < itsRows && itsRowCounts[row] > 0;
}

std::vector<SInt32> WTableMultiRowColumnSelector::GetSelectedRows() const {
    std::vector<SInt32> rows;
    for (SInt32 r = 0; r < itsRows; ++r)
        if (itsRowCounts[r] > 0) rows.push_back(r);
    return rows;
}

WTableMultiRowColumnSelector::Snapshot WTableMultiRowColumnSelector::GetSelection() const {
    return Snapshot{itsRows, itsColumns, itsCells};
}

void WTableMultiRowColumnSelector::SetSelection(const Snapshot& snapshot) {
    bool changed = false;
    for (SInt32 r = 0; r < itsRows; ++r) {
        for (SInt32 c = 0; c < itsColumns; ++c) {
            // Cells beyond the snapshot's size become unselected. The snapshot is indexed with its
            // own column count, so a snapshot taken at another width maps by row and column, not
            // by flat position.
            bool select = r < snapshot.itsRows && c < snapshot.itsColumns &&
                          snapshot.itsCells[static_cast<size_t>(r) * snapshot.itsColumns + c];
            changed |= SetCellQuietly(r, c, select);
        }
    }
    if (changed) Changed();
}
