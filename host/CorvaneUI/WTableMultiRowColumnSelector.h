#pragma once
// The selection of a table grid: any set of cells, with whole-row helpers.
// Every change that alters the selection is announced to the change handler
// (the table), unless notifications are locked (WTableSelectorChangedLock);
// changes made while locked are not announced later.
#include <functional>
#include <vector>

#include "XTypes.h"

class WTableMultiRowColumnSelector {
public:
    // A copy of the selection, given back with SetSelection.
    struct Snapshot {
        SInt32 itsRows = 0;
        SInt32 itsColumns = 0;
        std::vector<bool> itsCells;  // row-major
    };

    WTableMultiRowColumnSelector() = default;
    virtual ~WTableMultiRowColumnSelector() = default;
    WTableMultiRowColumnSelector(const WTableMultiRowColumnSelector&) = delete;
    WTableMultiRowColumnSelector& operator=(const WTableMultiRowColumnSelector&) = delete;

    // Follows the table's size; cells inside both sizes keep their state.
    void Resize(SInt32 rows, SInt32 columns);
    SInt32 GetRowCount() const { return itsRows; }
    SInt32 GetColumnCount() const { return itsColumns; }

    void SelectCell(SInt32 row, SInt32 column, bool select = true);
    // Every cell of the row.
    void SelectRow(SInt32 row, bool select = true);
    // Adds the rows to the selection with one announcement.
    void SelectRows(const std::vector<SInt32>& rows);
    // Rows first to last inclusive, either order.
    void SelectRowRange(SInt32 first, SInt32 last);
    void SelectAllCells();
    void UnselectAllCells();
    // Selected cells become unselected and the others selected.
    void ReverseSelection();

    bool IsCellSelected(SInt32 row, SInt32 column) const;
    // A row is selected when any of its cells is.
    bool IsRowSelected(SInt32 row) const;
    bool HasSelectedCells() const { return itsSelectedCount > 0; }
    UInt64 GetSelectedCellCount() const { return itsSelectedCount; }
    // The selected rows, ascending.
    std::vector<SInt32> GetSelectedRows() const;

    Snapshot GetSelection() const;
    // Restores a snapshot; cells outside the current size are dropped.
    void SetSelection(const Snapshot& snapshot);

    void SetChangeHandler(std::function<void()> handler) { itsChangeHandler = std::move(handler); }
    bool AreNotificationsLocked() const { return itsLockCount > 0; }

private:
    friend class WTableSelectorChangedLock;
    void LockNotifications() { ++itsLockCount; }
    void UnlockNotifications() { --itsLockCount; }

    bool IsValidCell(SInt32 row, SInt32 column) const;
    size_t IndexOf(SInt32 row, SInt32 column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(itsColumns) + static_cast<size_t>(column);
    }
    // Sets one cell without announcing; true when its state changed.
    bool SetCellQuietly(SInt32 row, SInt32 column, bool select);
    bool SetRowQuietly(SInt32 row, bool select);
    void Changed();

    SInt32 itsRows = 0;
    SInt32 itsColumns = 0;
    std::vector<bool> itsCells;
    std::vector<SInt32> itsRowCounts;  // selected cells per row
    UInt64 itsSelectedCount = 0;
    int itsLockCount = 0;
    std::function<void()> itsChangeHandler;
};
