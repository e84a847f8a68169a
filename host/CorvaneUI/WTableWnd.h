#pragma once
// A table grid without a screen: row and column counts, column widths, row
// height, scroll position, the cell selection, deferred adjustment of its
// extent, and cell drawing onto an XDrawContext. Window classes derive from
// it and override the drawing and notification hooks; the desktop binding
// renders it and feeds it input.
#include <functional>
#include <memory>
#include <vector>

#include "WTableMultiRowColumnSelector.h"
#include "XDrawContext.h"
#include "XRect.h"
#include "XSize.h"
#include "XTextMetrics.h"

class WTableWnd {
public:
    static constexpr SInt32 kDefaultColumnWidth = 64;
    static constexpr SInt32 kDefaultRowHeight = 20;

    WTableWnd();
    virtual ~WTableWnd();
    WTableWnd(const WTableWnd&) = delete;
    WTableWnd& operator=(const WTableWnd&) = delete;

    // Size. New columns get the default width; the selector follows.
    void SetTableSize(SInt32 rows, SInt32 columns);
    void SetRowCount(SInt32 rows) { SetTableSize(rows, itsColumnCount); }
    SInt32 GetRowCount() const { return itsRowCount; }
    SInt32 GetColumnCount() const { return itsColumnCount; }

    // Geometry of the cell area (below any header).
    SInt32 GetColumnWidth(SInt32 column) const;
    void SetColumnWidth(SInt32 column, SInt32 width);
    const std::vector<SInt32>& GetColumnWidths() const { return itsColumnWidths; }
    SInt32 GetRowHeight() const { return itsRowHeight; }
    void SetRowHeight(SInt32 height);
    SInt32 GetColumnLeft(SInt32 column) const;
    virtual SInt32 GetHeaderHeight() const { return 0; }
    // The rectangle of a cell in table coordinates (the header on top).
    XRect GetCellRect(SInt32 row, SInt32 column) const;
    // The cell under a point in table coordinates; false outside the cells.
    bool CellFromPoint(SInt32 x, SInt32 y, SInt32& row, SInt32& column) const;
    // Width and height of the whole table as of its last adjustment.
    XSize GetTableDimensions() const { return itsDimensions; }

    // Moves a column (its width, and whatever the table keeps per column)
    // from one position to another.
    void MoveColumn(SInt32 from, SInt32 to);

    // Scroll position: the top-left visible cell.
    void ScrollToCell(SInt32 row, SInt32 column);
    SInt32 GetTopRow() const { return itsTopRow; }
    SInt32 GetLeftColumn() const { return itsLeftColumn; }

    // Adjustment recomputes the table's extent after size changes; it waits
    // while deferred (StDeferTableAdjustment).
    void AdjustTable();
    void DeferAdjustment() { ++itsDeferCount; }
    void ResumeAdjustment();
    bool IsAdjustmentDeferred() const { return itsDeferCount > 0; }
    UInt32 GetAdjustmentCount() const { return itsAdjustmentCount; }

    // Asks for a repaint; the binding's handler repaints.
    void Invalidate();
    UInt32 GetInvalidationCount() const { return itsInvalidationCount; }
    void SetInvalidateHandler(std::function<void()> handler) { itsInvalidateHandler = std::move(handler); }

    // Metrics of the cell font (fixed metrics until the binding sets real ones).
    void SetCellMetrics(std::shared_ptr<const XTextMetrics> metrics);
    const XTextMetrics& GetCellMetrics() const { return *itsCellMetrics; }

    // Selection.
    WTableMultiRowColumnSelector& GetSelector() { return *itsSelector; }
    const WTableMultiRowColumnSelector& GetSelector() const { return *itsSelector; }
    void SetSelector(std::unique_ptr<WTableMultiRowColumnSelector> selector);
    bool HasSelectedCells() const { return itsSelector->HasSelectedCells(); }
    void SelectAllCells() { itsSelector->SelectAllCells(); }
    void UnselectAllCells() { itsSelector->UnselectAllCells(); }
    void ReverseSelection() { itsSelector->ReverseSelection(); }

    // Draws every cell that meets the area (table coordinates).
    virtual void Draw(XDrawContext& dc, const XRect& area);

    // User actions the binding passes on: a click on a column's header, a
    // column dragged to another position, a column border dragged.
    virtual void HeaderClicked(SInt32 column) {}
    virtual void ColumnDraggedByUser(SInt32 from, SInt32 to) { MoveColumn(from, to); }
    virtual void ColumnResizedByUser(SInt32 column, SInt32 width) { SetColumnWidth(column, width); }

protected:
    // Called after the selector changed the selection (not while locked).
    virtual void SelectionChanged() {}
    // Called after a column moved, for the table's own per-column data.
    virtual void ColumnMoved(SInt32 from, SInt32 to) {}
    virtual void DrawCell(XDrawContext& dc, SInt32 row, SInt32 column, const XRect& rect) {}
    virtual void AdjustTableSelf();

private:
    void ConnectSelector();

    SInt32 itsRowCount = 0;
    SInt32 itsColumnCount = 0;
    std::vector<SInt32> itsColumnWidths;
    SInt32 itsRowHeight = kDefaultRowHeight;
    SInt32 itsTopRow = 0;
    SInt32 itsLeftColumn = 0;
    XSize itsDimensions;
    int itsDeferCount = 0;
    bool itsAdjustmentPending = false;
    UInt32 itsAdjustmentCount = 0;
    UInt32 itsInvalidationCount = 0;
    std::function<void()> itsInvalidateHandler;
    std::shared_ptr<const XTextMetrics> itsCellMetrics;
    std::unique_ptr<WTableMultiRowColumnSelector> itsSelector;
};
