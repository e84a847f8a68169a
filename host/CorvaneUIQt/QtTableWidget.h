#pragma once
// Shows a WHeaderTableWnd: draws it through QtDrawContext with the header
// fixed above the scrolling cells, and feeds it the user's input. A click
// selects a row, Ctrl-click adds or removes one, Shift-click selects the
// rows from the last clicked one; arrow keys, Page Up/Down, Home and End move
// the selected row (with Shift: extend). A click on a header sorts, dragging
// a header moves its column, dragging a header border resizes its column.
#include <QAbstractScrollArea>

#include "QtDrawContext.h"
#include "WHeaderTableWnd.h"

class QtTableWidget : public QAbstractScrollArea {
public:
    explicit QtTableWidget(QWidget* parent = nullptr);
    ~QtTableWidget() override;

    // The table shown (not owned; null: none). The table gets the widget's font metrics.
    void SetTable(WHeaderTableWnd* table);
    WHeaderTableWnd* GetTable() const { return itsTable; }
    // Called after every user action that may change the selection or order.
    void SetChangeHandler(std::function<void()> handler) { itsChangeHandler = std::move(handler); }

    // Paints the table area `area` (table coordinates, header on top) with the widget's fonts.
    static void Render(WHeaderTableWnd& table, QPainter& painter, const XRect& area, const QPalette& palette,
                       const QtDrawContext::Fonts& fonts);
    // Geometry used by tests: the centre of a header and of a cell, in viewport coordinates.
    QPoint HeaderCentre(SInt32 column) const;
    QPoint CellCentre(SInt32 row, SInt32 column) const;
    QPoint ColumnBorder(SInt32 column) const;  // the right border of a header
    // Scrolls so that the row is visible.
    void EnsureRowVisible(SInt32 row);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Drag { kNone, kHeader, kResize, kSelect };

    void UpdateScrollBars();
    void Changed();
    // Header column under a viewport x (-1: none); `border` is set when x is on a column's right border.
    SInt32 HeaderColumnAt(int x, SInt32* border) const;
    SInt32 RowAt(int y) const;
    void ClickRow(SInt32 row, Qt::KeyboardModifiers modifiers);

    WHeaderTableWnd* itsTable = nullptr;
    QtDrawContext::Fonts itsFonts;
    std::function<void()> itsChangeHandler;
    Drag itsDrag = Drag::kNone;
    SInt32 itsDragColumn = -1;
    QPoint itsPressPoint;
    bool itsMoved = false;
    SInt32 itsAnchorRow = -1;
    SInt32 itsCurrentRow = -1;
};
