/*
 * Draws a WHeaderTableWnd in a scroll area and turns mouse and key input into calls on the table
 * and its selector. The scroll bars' values are the only scroll state. paintEvent builds the
 * visible table rectangle from them, and Render draws the cells shifted both ways and the header
 * shifted only sideways, so printing can use Render too. A press picks a drag mode, moves act on
 * it and the release commits it. User actions end in Changed, which repaints and calls the change
 * handler, while the table reports its own changes through the invalidate handler set in SetTable.
 */
#include "QtTableWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "CorvaneInternalError.h"
#include "XException.h"

namespace {
// Distance in pixels on either side of a column's right edge that counts as its border for
// resizing.
constexpr int kBorderGrip = 4;
// ARGB colour of the cell grid lines drawn by Render.
constexpr QRgb kGridColour = 0xFFD8D8D8;
}  // namespace

// Mouse tracking lets mouseMoveEvent see moves with no button held, so the resize cursor can
// follow header borders.
QtTableWidget::QtTableWidget(QWidget* parent) : QAbstractScrollArea(parent), itsFonts(QtDrawContext::FontsFor(font())) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QtTableWidget::~QtTableWidget() {
    // The table is not owned and may outlive the widget, so its handler, which captures this, is
    // cleared.
    if (itsTable) itsTable->SetInvalidateHandler(nullptr);
}

// The old table's handler is cleared before switching, and the anchor and current row are reset
// because they index the old table's rows.
void QtTableWidget::SetTable(WHeaderTableWnd* table) {
    if (itsTable) itsTable->SetInvalidateHandler(nullptr);
    itsTable = table;
    itsAnchorRow = itsCurrentRow = -1;
    if (itsTable) {
        itsTable->SetHeaderMetrics(itsFonts.itsHeader);
        itsTable->SetCellMetrics(itsFonts.itsCell);
        // A row is at least the cell font's line height plus 8, and never below the table's
        // default row height.
        itsTable->SetRowHeight(std::max(itsFonts.itsCell->GetLineHeight() + 8, WTableWnd::kDefaultRowHeight));
        itsTable->SetInvalidateHandler([this] {
            UpdateScrollBars();
            viewport()->update();
        });
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

// Asks for the whole table plus a few pixels, capped at 1000 by 700.
QSize QtTableWidget::sizeHint() const {
    if (!itsTable) return QAbstractScrollArea::sizeHint();
    const XSize size = itsTable->GetTableDimensions();
    return QSize(std::min(size.itsWidth + 4, 1000), std::min(size.itsHeight + 4, 700));
}

void QtTableWidget::UpdateScrollBars() {
    if (!itsTable) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const XSize size = itsTable->GetTableDimensions();
    const QSize view = viewport()->size();
    // Each range is the content size minus the viewport. For example, a table 900 high in a
    // 400-high viewport scrolls from 0 to 500; a smaller table gets 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, size.itsWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, size.itsHeight - view.height()));
    // A vertical page excludes the header, because the header stays put while the rows scroll.
    verticalScrollBar()->setPageStep(std::max(1, view.height() - itsTable->GetHeaderHeight()));
    verticalScrollBar()->setSingleStep(itsTable->GetRowHeight());
}

void QtTableWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Nothing is moved here: paintEvent rereads both scroll values and redraws the whole visible area.
void QtTableWidget::scrollContentsBy(int, int) { viewport()->update(); }

// The area is in table coordinates, with its left and top being the scroll offsets. The painter's
// origin becomes the area's top-left corner. The cells are clipped below the header, and the
// header is drawn last so it covers any cells drawn under it.
void QtTableWidget::Render(WHeaderTableWnd& table, QPainter& painter, const XRect& area, const QPalette& palette,
                           const QtDrawContext::Fonts& fonts) {
    QtDrawContext dc(painter, fonts, palette);
    const SInt32 header = table.GetHeaderHeight();
    // With no columns, only the table's own drawing is shown, shifted sideways like the header.
    if (table.GetColumnCount() == 0) {  // nothing to show but the table's own message
        painter.fillRect(QRect(0, 0, area.GetWidth(), area.GetHeight()), palette.color(QPalette::Base));
        painter.save();
        painter.translate(-area.itsLeft, 0);
        table.Draw(dc, XRect{area.itsLeft, 0, area.itsRight, area.GetHeight()});
        painter.restore();
        return;
    }
    const int width = area.GetWidth(), height = area.GetHeight();
    painter.fillRect(QRect(0, 0, width, height), palette.color(QPalette::Base));
    // Cells, scrolled both ways, below the header.
    painter.save();
    painter.setClipRect(QRect(0, header, width, std::max(0, height - header)));
    // Shifting by both offsets makes table coordinates land in place. The cell rectangle starts
    // one header height lower, so row content begins under the header band.
    painter.translate(-area.itsLeft, -area.itsTop);
    const XRect cells{area.itsLeft, area.itsTop + header, area.itsRight, area.itsBottom};
    table.Draw(dc, cells);
    painter.setPen(QColor::fromRgba(kGridColour));
    const SInt32 rowsBottom = header + table.GetRowCount() * table.GetRowHeight();
    const SInt32 right = table.GetColumnLeft(table.GetColumnCount());
    // Each line is drawn one pixel left of the next column's left edge, which is the right edge of
    // column c-1.
    for (SInt32 c = 1; c <= table.GetColumnCount(); ++c) {
        const int x = table.GetColumnLeft(c) - 1;
        painter.drawLine(x, header, x, rowsBottom - 1);
    }
    // Horizontal lines start at the first row the area reaches. Example: top 95 with rows of 20
    // starts at row 4. The loop stops once a line falls below the area.
    const SInt32 firstRow = std::max(0, (area.itsTop) / std::max(1, table.GetRowHeight()));
    for (SInt32 r = firstRow; r < table.GetRowCount(); ++r) {
        const int y = header + (r + 1) * table.GetRowHeight() - 1;
        if (y > area.itsBottom + header) break;
        painter.drawLine(0, y, right - 1, y);
    }
    painter.restore();
    // The header, scrolled sideways only.
    painter.save();
    painter.setClipRect(QRect(0, 0, width, header));
    painter.fillRect(QRect(0, 0, width, header), palette.color(QPalette::Button));
    // Only the sideways shift applies here, so the header stays on top when the table scrolls
    // vertically.
    painter.translate(-area.itsLeft, 0);
    table.Draw(dc, XRect{area.itsLeft, 0, area.itsRight, header});
    painter.setPen(palette.color(QPalette::Mid));
    for (SInt32 c = 1; c <= table.GetColumnCount(); ++c) {
        const int x = table.GetColumnLeft(c) - 1;
        painter.drawLine(x, 0, x, header - 1);
    }
    painter.drawLine(area.itsLeft, header - 1, area.itsRight, header - 1);
    painter.restore();
}

void QtTableWidget::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!itsTable) {
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
        return;
    }
    // The scroll bar values are the top-left of the visible table area.
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const QSize size = viewport()->size();
    try {
        Render(*itsTable, painter, XRect{sx, sy, sx + size.width(), sy + size.height()}, palette(), itsFonts);
    } catch (const std::exception& e) {
        // A table that cannot draw (its session went away) shows why instead of ending the program.
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(viewport()->rect(), Qt::AlignCenter, QString::fromStdString(e.what()));
    }
}

// Converts a viewport x to table x through the horizontal scroll. The border test runs against
// every column's right edge before the column test, so both sides of an edge report it. Example:
// with column 0 spanning 0 to 100, x 98 returns 0 and x 103 returns 1, both with border 0.
SInt32 QtTableWidget::HeaderColumnAt(int x, SInt32* border) const {
    if (border) *border = -1;
    if (!itsTable) return -1;
    const int tx = x + horizontalScrollBar()->value();
    for (SInt32 c = 0; c < itsTable->GetColumnCount(); ++c) {
        const int right = itsTable->GetColumnLeft(c + 1);
        if (border && std::abs(tx - right) <= kBorderGrip) *border = c;
        if (tx >= itsTable->GetColumnLeft(c) && tx < right) return c;
    }
    return -1;
}

SInt32 QtTableWidget::RowAt(int y) const {
    if (!itsTable) return -1;
    // The header is subtracted because row 0 starts just below it. Example: y 50, scroll 100,
    // header 20 and rows of 20 give 130, which is row 6.
    const int ty = y + verticalScrollBar()->value() - itsTable->GetHeaderHeight();
    if (ty < 0) return -1;
    const SInt32 row = ty / std::max(1, itsTable->GetRowHeight());
    // A y below the last row gives -1, as does a y in the header.
    return row < itsTable->GetRowCount() ? row : -1;
}

// The header does not scroll vertically, so its centre's y is half the header height. A table must
// be set.
QPoint QtTableWidget::HeaderCentre(SInt32 column) const {
    const XRect rect = itsTable->GetHeaderRect(column);
    return QPoint((rect.itsLeft + rect.itsRight) / 2 - horizontalScrollBar()->value(), rect.GetHeight() / 2);
}

QPoint QtTableWidget::CellCentre(SInt32 row, SInt32 column) const {
    // The cell rectangle is in table coordinates, so both scroll values are subtracted to get
    // viewport coordinates.
    const XRect rect = itsTable->GetCellRect(row, column);
    return QPoint((rect.itsLeft + rect.itsRight) / 2 - horizontalScrollBar()->value(),
                  (rect.itsTop + rect.itsBottom) / 2 - verticalScrollBar()->value());
}

QPoint QtTableWidget::ColumnBorder(SInt32 column) const {
    // A column's right border is the next column's left edge.
    return QPoint(itsTable->GetColumnLeft(column + 1) - horizontalScrollBar()->value(),
                  itsTable->GetHeaderHeight() / 2);
}

void QtTableWidget::EnsureRowVisible(SInt32 row) {
    if (!itsTable || row < 0) return;
    // Row tops are measured in scroll coordinates, which leave out the header.
    const int top = row * itsTable->GetRowHeight();
    // The rows get the viewport's height less the header. Example: viewport 220, header 20 and
    // rows of 20 leave 200. Row 15 (top 300) at scroll 0 then scrolls to 120.
    const int visible = viewport()->height() - itsTable->GetHeaderHeight();
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value()) bar->setValue(top);
    else if (top + itsTable->GetRowHeight() > bar->value() + visible)
        bar->setValue(top + itsTable->GetRowHeight() - visible);
}

void QtTableWidget::Changed() {
    viewport()->update();
    if (itsChangeHandler) itsChangeHandler();
}

// With Shift and an anchor, the range from the anchor replaces the selection, or is added to it
// with Ctrl, and the anchor stays. Ctrl alone toggles one row and moves the anchor there. A plain
// click selects just that row. The current row always follows. A table must be set.
void QtTableWidget::ClickRow(SInt32 row, Qt::KeyboardModifiers modifiers) {
    WTableMultiRowColumnSelector& selector = itsTable->GetSelector();
    if ((modifiers & Qt::ShiftModifier) && itsAnchorRow >= 0) {
        if (!(modifiers & Qt::ControlModifier)) selector.UnselectAllCells();
        selector.SelectRowRange(itsAnchorRow, row);
    } else if (modifiers & Qt::ControlModifier) {
        selector.SelectRow(row, !selector.IsRowSelected(row));
        itsAnchorRow = row;
    } else {
        selector.UnselectAllCells();
        selector.SelectRow(row);
        itsAnchorRow = row;
    }
    itsCurrentRow = row;
}

void QtTableWidget::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts anything.
    if (!itsTable || event->button() != Qt::LeftButton) return;
    setFocus();
    const QPoint point = event->position().toPoint();
    // The press point is kept so mouseMoveEvent can tell a click from a drag.
    itsPressPoint = point;
    itsMoved = false;
    try {
        if (point.y() < itsTable->GetHeaderHeight() && itsTable->GetColumnCount() > 0) {
            SInt32 border = -1;
            const SInt32 column = HeaderColumnAt(point.x(), &border);
            // A border beats the column under it, so a press near an edge resizes rather than
            // moves. Header presses never change the selection.
            if (border >= 0) {
                itsDrag = Drag::kResize;
                itsDragColumn = border;
            } else if (column >= 0) {
                itsDrag = Drag::kHeader;
                itsDragColumn = column;
            }
            return;
        }
        const SInt32 row = RowAt(point.y());
        if (row < 0) return;
        ClickRow(row, event->modifiers());
        itsDrag = Drag::kSelect;
        Changed();
    } catch (const std::exception& e) {
        // A failed press leaves no drag, so later moves do nothing.
        itsDrag = Drag::kNone;
        CorvaneInternalError(e.what(), "QtTableWidget", __LINE__);
    }
}

void QtTableWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!itsTable) return;
    const QPoint point = event->position().toPoint();
    // With no drag, moves only switch the cursor over header borders.
    if (itsDrag == Drag::kNone) {
        SInt32 border = -1;
        if (point.y() < itsTable->GetHeaderHeight()) HeaderColumnAt(point.x(), &border);
        viewport()->setCursor(border >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    // Anything beyond 3 pixels of Manhattan distance counts as a drag, so a header release moves
    // the column instead of clicking it.
    if ((point - itsPressPoint).manhattanLength() > 3) itsMoved = true;
    if (itsDrag == Drag::kResize) {
        const int left = itsTable->GetColumnLeft(itsDragColumn) - horizontalScrollBar()->value();
        // The width is measured from the column's left edge in the viewport to the pointer, with
        // at least 8 pixels kept.
        itsTable->SetColumnWidth(itsDragColumn, std::max(8, point.x() - left));
        itsTable->AdjustTable();
    } else if (itsDrag == Drag::kSelect) {
        const SInt32 row = RowAt(point.y());
        // The range from the anchor replaces the selection only when the pointer reaches a new
        // row.
        if (row >= 0 && row != itsCurrentRow && itsAnchorRow >= 0) {
            itsTable->GetSelector().UnselectAllCells();
            itsTable->GetSelector().SelectRowRange(itsAnchorRow, row);
            itsCurrentRow = row;
            Changed();
        }
    }
}

void QtTableWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!itsTable) return;
    const QPoint point = event->position().toPoint();
    // The drag is copied and cleared first, so an exception below still leaves no drag running.
    const Drag drag = itsDrag;
    itsDrag = Drag::kNone;
    try {
        if (drag == Drag::kResize) {
            // The user's width is applied and remembered by the table.
            itsTable->ColumnResizedByUser(itsDragColumn, itsTable->GetColumnWidth(itsDragColumn));
            Changed();
        } else if (drag == Drag::kHeader) {
            const SInt32 target = HeaderColumnAt(point.x(), nullptr);
            // A header release on another column moves the dragged column there. Dropping it back
            // on itself or outside the header moves nothing, though Changed still runs. A
            // selection drag needs nothing on release.
            if (!itsMoved) itsTable->HeaderClicked(itsDragColumn);
            else if (target >= 0 && target != itsDragColumn) itsTable->ColumnDraggedByUser(itsDragColumn, target);
            Changed();
        }
    } catch (const std::exception& e) {
        CorvaneInternalError(e.what(), "QtTableWidget", __LINE__);
    }
}

void QtTableWidget::keyPressEvent(QKeyEvent* event) {
    if (!itsTable || itsTable->GetRowCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const SInt32 rows = itsTable->GetRowCount();
    // A page is the number of whole rows below the header, and at least 1.
    const SInt32 page = std::max(1, (viewport()->height() - itsTable->GetHeaderHeight()) / itsTable->GetRowHeight());
    // With no current row, Up, Down, Home, PageUp and PageDown all land on row 0, since row starts
    // at -1 and is clamped.
    SInt32 row = itsCurrentRow < 0 ? -1 : itsCurrentRow;
    switch (event->key()) {
    case Qt::Key_Up: row = std::max(0, row - 1); break;
    case Qt::Key_Down: row = std::min(rows - 1, row + 1); break;
    case Qt::Key_PageUp: row = std::max(0, row - page); break;
    case Qt::Key_PageDown: row = std::min(rows - 1, row + page); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = rows - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    if (row < 0) row = 0;
    // Only Shift is passed on, so arrow keys replace or extend the selection but never toggle a
    // row. Shift with no anchor selects just the row.
    ClickRow(row, event->modifiers() & Qt::ShiftModifier);
    EnsureRowVisible(row);
    Changed();
}
