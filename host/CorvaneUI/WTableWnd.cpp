/*
 * Keeps the grid's size, column widths and row height, and derives cell rectangles and hit tests
 * from them. It owns the selector, keeps it sized like the table and routes its announcements to
 * SelectionChanged. Size and metric changes go through AdjustTable, which recomputes the extent
 * and requests a repaint, or only marks itself pending while deferred until the last
 * ResumeAdjustment. Draw walks the rows and columns that meet the area and calls DrawCell for
 * each.
 */
#include "WTableWnd.h"

#include <algorithm>

#include "CorvaneInternalError.h"
#include "XFixedTextMetrics.h"

static std::shared_ptr<const XTextMetrics> DefaultMetrics() {
    // Not owned: the default metrics live as long as the program.
    return std::shared_ptr<const XTextMetrics>(std::shared_ptr<void>(), &XFixedTextMetrics::GetDefault());
}

WTableWnd::WTableWnd()
    : itsCellMetrics(DefaultMetrics()), itsSelector(std::make_unique<WTableMultiRowColumnSelector>()) {
    ConnectSelector();
}

WTableWnd::~WTableWnd() {
    // The handler captures this, so it is cleared before the table is torn down.
    itsSelector->SetChangeHandler(nullptr);
}

void WTableWnd::ConnectSelector() {
    // Sized first and connected after, so the resize itself is not reported to SelectionChanged.
    itsSelector->Resize(itsRowCount, itsColumnCount);
    itsSelector->SetChangeHandler([this] { SelectionChanged(); });
}

void WTableWnd::SetSelector(std::unique_ptr<WTableMultiRowColumnSelector> selector) {
    XAssertAt(selector, "WTableWnd", __LINE__);
    if (!selector) return;
    // The old selector is disconnected before the move destroys it.
    itsSelector->SetChangeHandler(nullptr);
    itsSelector = std::move(selector);
    ConnectSelector();
}

void WTableWnd::SetTableSize(SInt32 rows, SInt32 columns) {
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    itsRowCount = rows;
    itsColumnCount = columns;
    // Existing widths are kept; added columns get the default width.
    itsColumnWidths.resize(static_cast<size_t>(columns), kDefaultColumnWidth);
    // The scroll position is pulled into the new size: top row 10 with 4 rows becomes 3, and zero
    // rows gives 0.
    itsTopRow = std::min(itsTopRow, std::max(rows - 1, 0));
    itsLeftColumn = std::min(itsLeftColumn, std::max(columns - 1, 0));
    itsSelector->Resize(rows, columns);
    AdjustTable();
}

SInt32 WTableWnd::GetColumnWidth(SInt32 column) const {
    XAssertAt(column >= 0 && column < itsColumnCount, "WTableWnd", __LINE__);
    if (column < 0 || column >= itsColumnCount) return 0;
    return itsColumnWidths[column];
}

void WTableWnd::SetColumnWidth(SInt32 column, SInt32 width) {
    XAssertAt(column >= 0 && column < itsColumnCount, "WTableWnd", __LINE__);
    if (column < 0 || column >= itsColumnCount) return;
    itsColumnWidths[column] = std::max(width, 0);
    AdjustTable();
}

void WTableWnd::SetRowHeight(SInt32 height) {
    itsRowHeight = std::max(height, 1);
    AdjustTable();
}

SInt32 WTableWnd::GetColumnLeft(SInt32 column) const {
    SInt32 left = 0;
    // Sums the widths of the columns before this one; a column past the end gives the total width,
    // which AdjustTableSelf uses.
    for (SInt32 c = 0; c < column && c < itsColumnCount; ++c) left += itsColumnWidths[c];
    return left;
}

XRect WTableWnd::GetCellRect(SInt32 row, SInt32 column) const {
    SInt32 left = GetColumnLeft(column);
    SInt32 top = GetHeaderHeight() + row * itsRowHeight;
    return XRect{left, top, left + GetColumnWidth(column), top + itsRowHeight};
}

bool WTableWnd::CellFromPoint(SInt32 x, SInt32 y, SInt32& row, SInt32& column) const {
    SInt32 top = GetHeaderHeight();
    if (x < 0 || y < top) return false;
    // Example: header 32, row height 20, y 75 gives row (75 - 32) / 20 = 2; the column is then
    // found by adding widths, and an x past the last column gives false.
    SInt32 r = (y - top) / itsRowHeight;
    if (r >= itsRowCount) return false;
    SInt32 left = 0;
    for (SInt32 c = 0; c < itsColumnCount; ++c) {
        if (x < left + itsColumnWidths[c]) {
            row = r;
            column = c;
            return true;
        }
        left += itsColumnWidths[c];
    }
    return false;
}

void WTableWnd::MoveColumn(SInt32 from, SInt32 to) {
    XAssertAt(from >= 0 && from < itsColumnCount, "WTableWnd", __LINE__);
    XAssertAt(to >= 0 && to < itsColumnCount, "WTableWnd", __LINE__);
    if (from < 0 || from >= itsColumnCount || to < 0 || to >= itsColumnCount || from == to) return;
    SInt32 width = itsColumnWidths[from];
    // Erase and then insert at the target, so the columns in between shift by one: widths [10, 20,
    // 30] moving 0 to 2 give [20, 30, 10]. ColumnMoved lets a derived table reorder its own
    // per-column data the same way.
    itsColumnWidths.erase(itsColumnWidths.begin() + from);
    itsColumnWidths.insert(itsColumnWidths.begin() + to, width);
    ColumnMoved(from, to);
    Invalidate();
}

void WTableWnd::ScrollToCell(SInt32 row, SInt32 column) {
    itsTopRow = std::clamp(row, 0, std::max(itsRowCount - 1, 0));
    itsLeftColumn = std::clamp(column, 0, std::max(itsColumnCount - 1, 0));
    Invalidate();
}

void WTableWnd::AdjustTable() {
    // While deferred, the request is only remembered; ResumeAdjustment runs one adjustment when
    // the count returns to zero, so several changes cost one.
    if (itsDeferCount > 0) {
        itsAdjustmentPending = true;
        return;
    }
    itsAdjustmentPending = false;
    ++itsAdjustmentCount;
    AdjustTableSelf();
}

void WTableWnd::ResumeAdjustment() {
    XAssertAt(itsDeferCount > 0, "WTableWnd", __LINE__);
    // An unbalanced resume is reported and ignored, so the count never goes negative.
    if (itsDeferCount > 0 && --itsDeferCount == 0 && itsAdjustmentPending) AdjustTable();
}

void WTableWnd::AdjustTableSelf() {
    // Width is the sum of all column widths; height is the header plus every row.
    itsDimensions = XSize{GetColumnLeft(itsColumnCount), GetHeaderHeight() + itsRowCount * itsRowHeight};
    Invalidate();
}

void WTableWnd::Invalidate() {
    ++itsInvalidationCount;
    if (itsInvalidateHandler) itsInvalidateHandler();
}

void WTableWnd::SetCellMetrics(std::shared_ptr<const XTextMetrics> metrics) {
    itsCellMetrics = metrics ? std::move(metrics) : DefaultMetrics();
    AdjustTable();
}

void WTableWnd::Draw(XDrawContext& dc, const XRect& area) {
    dc.SetFont(XDrawContext::Font::kCell);
    SInt32 top = GetHeaderHeight();
    // The first row meeting the area: area top 100, header 32, row height 20 gives row 3; an area
    // starting in the header gives a negative value, clamped to 0.
    SInt32 firstRow = std::max((area.itsTop - top) / itsRowHeight, 0);
    for (SInt32 row = firstRow; row < itsRowCount; ++row) {
        SInt32 rowTop = top + row * itsRowHeight;
        // Rows below the area end the loop, as columns past its right edge end the inner one.
        if (rowTop >= area.itsBottom) break;
        SInt32 left = 0;
        for (SInt32 column = 0; column < itsColumnCount; ++column) {
            XRect rect{left, rowTop, left + itsColumnWidths[column], rowTop + itsRowHeight};
            left = rect.itsRight;
            if (rect.Intersects(area)) DrawCell(dc, row, column, rect);
            if (left >= area.itsRight) break;
        }
    }
}
