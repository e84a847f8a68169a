// The screenless table grid: size, geometry, deferred adjustment, column
// moves, drawing order and the two-line header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StDeferTableAdjustment.h"
#include "WHeaderTableWnd.h"
#include "XFixedTextMetrics.h"

namespace {

// Records what the grid drew.
class RecordingContext : public XDrawContext {
public:
    struct Text {
        XString text;
        XRect rect;
        UInt32 format;
    };
    // Only fills and text are recorded; colour and font calls are accepted and ignored.
    void FillRect(const XRect& rect, UInt32) override { fills.push_back(rect); }
    void DrawText(const XString& text, const XRect& rect, UInt32 format) override {
        texts.push_back({text, rect, format});
    }
    void SetTextColour(UInt32) override {}
    void SetFont(Font) override {}
    // Fixed metrics make header sizes and text positions predictable in the tests.
    const XTextMetrics& GetMetrics() const override { return XFixedTextMetrics::GetDefault(); }

    std::vector<XRect> fills;
    std::vector<Text> texts;
};

class CellGrid : public WHeaderTableWnd {
public:
    HeaderText GetHeaderText(SInt32 column) const override {
        // Every column has a two-line header; only column 1 has a non-empty first line, so header
        // width tests can compare a short first line with a longer second.
        return {column == 1 ? XString("DAPI") : XString(), XString("Column " + std::to_string(column))};
    }
    std::vector<std::pair<SInt32, SInt32>> drawn;
    std::vector<std::pair<SInt32, SInt32>> moves;
    int selectionChanges = 0;

protected:
    // Records (row, column) in call order, which shows both which cells were visited and that
    // drawing goes row by row.
    void DrawCell(XDrawContext&, SInt32 row, SInt32 column, const XRect&) override { drawn.emplace_back(row, column); }
    void ColumnMoved(SInt32 from, SInt32 to) override { moves.emplace_back(from, to); }
    void SelectionChanged() override { ++selectionChanges; }
};

}  // namespace

TEST(TableGrid, SizeWidthsAndGeometryFollowTheColumns) {
    CellGrid grid;
    grid.SetTableSize(3, 2);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    // Each new column starts at 64 pixels.
    EXPECT_EQ(grid.GetColumnWidths(), (std::vector<SInt32>{64, 64}));
    grid.SetColumnWidth(0, 100);
    grid.SetTableSize(3, 3);  // a new column gets the default width, old widths stay
    EXPECT_EQ(grid.GetColumnWidths(), (std::vector<SInt32>{100, 64, 64}));

    SInt32 header = grid.GetHeaderHeight();
    // Header height is two text lines plus 6 pixels.
    EXPECT_EQ(header, 2 * XFixedTextMetrics::kDefaultLineHeight + 6);
    // Rows are 20 pixels high below the header: column 1 starts after column 0's 100 pixels and
    // ends at 164, row 1 spans header+20 to header+40.
    EXPECT_EQ(grid.GetCellRect(1, 1), (XRect{100, header + 20, 164, header + 40}));
    // Width is 100+64+64 = 228 and height is the header plus 3 rows of 20.
    EXPECT_EQ(grid.GetTableDimensions(), (XSize{228, header + 60}));

    SInt32 row = -1, column = -1;
    // x=150 lies in column 1 (100 to 164) and y is 45 below the header, inside row 2 (40 to 60).
    ASSERT_TRUE(grid.CellFromPoint(150, header + 45, row, column));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(grid.CellFromPoint(150, header - 1, row, column));  // header
    // Cell edges are half-open: x=228 is the end of the last column, so it is outside, as is
    // y=header+60 below.
    EXPECT_FALSE(grid.CellFromPoint(228, header + 1, row, column));  // right of the last column
    EXPECT_FALSE(grid.CellFromPoint(10, header + 60, row, column));  // below the last row
}

TEST(TableGrid, AdjustmentWaitsForTheOutermostDeferral) {
    CellGrid grid;
    UInt32 before = grid.GetAdjustmentCount();
    {
        // Deferrals nest; only the end of the outermost one lets the grid adjust, and size and
        // width changes inside it are gathered into one adjustment.
        StDeferTableAdjustment outer(grid);
        grid.SetTableSize(10, 4);
        {
            StDeferTableAdjustment inner(grid);
            grid.SetColumnWidth(2, 10);
        }
        EXPECT_TRUE(grid.IsAdjustmentDeferred());
        EXPECT_EQ(grid.GetAdjustmentCount(), before);
        // Until the adjustment runs the stored dimensions stay empty.
        EXPECT_EQ(grid.GetTableDimensions(), (XSize{}));
    }
    EXPECT_FALSE(grid.IsAdjustmentDeferred());
    EXPECT_EQ(grid.GetAdjustmentCount(), before + 1);
    // Four columns, three at 64 and column 2 at 10, give 202.
    EXPECT_EQ(grid.GetTableDimensions().itsWidth, 3 * 64 + 10);

    // A deferral in which nothing asked for an adjustment adjusts nothing.
    { StDeferTableAdjustment idle(grid); }
    EXPECT_EQ(grid.GetAdjustmentCount(), before + 1);
}

TEST(TableGrid, MovingAColumnMovesItsWidthAndTellsTheTable) {
    CellGrid grid;
    grid.SetTableSize(1, 4);
    for (SInt32 c = 0; c < 4; ++c) grid.SetColumnWidth(c, 10 * (c + 1));
    // The moved width is taken out and reinserted at the target index: {10,20,30,40} becomes
    // {20,30,10,40}, then moving index 3 to 0 gives {40,20,30,10}.
    grid.MoveColumn(0, 2);
    EXPECT_EQ(grid.GetColumnWidths(), (std::vector<SInt32>{20, 30, 10, 40}));
    grid.MoveColumn(3, 0);
    EXPECT_EQ(grid.GetColumnWidths(), (std::vector<SInt32>{40, 20, 30, 10}));
    // ColumnMoved receives the same from and to indices passed to MoveColumn.
    EXPECT_EQ(grid.moves, (std::vector<std::pair<SInt32, SInt32>>{{0, 2}, {3, 0}}));
}

TEST(TableGrid, DrawingVisitsOnlyCellsInTheArea) {
    CellGrid grid;
    grid.SetTableSize(100, 5);
    SInt32 header = grid.GetHeaderHeight();
    RecordingContext dc;
    // Rows 2 and 3, columns 1 and 2 (64 px each).
    grid.Draw(dc, XRect{64, header + 40, 192, header + 80});
    EXPECT_EQ(grid.drawn, (std::vector<std::pair<SInt32, SInt32>>{{2, 1}, {2, 2}, {3, 1}, {3, 2}}));
    EXPECT_TRUE(dc.texts.empty());  // the header lies outside the area

    grid.drawn.clear();
    // This area reaches one pixel into row 0 and covers column 0's header, so one cell and that
    // column's header lines are drawn.
    grid.Draw(dc, XRect{0, 0, 64, header + 1});
    EXPECT_EQ(grid.drawn, (std::vector<std::pair<SInt32, SInt32>>{{0, 0}}));
    // Column 0's first header line is empty but is still drawn, so both lines count.
    ASSERT_EQ(dc.texts.size(), 2u);  // two lines of column 0's header
    EXPECT_EQ(dc.texts[1].text, "Column 0");
    // The first line is drawn above the second.
    EXPECT_LT(dc.texts[0].rect.itsBottom, dc.texts[1].rect.itsBottom);
}

TEST(TableGrid, HeaderIsMeasuredByItsWiderLineInTheHeaderFont) {
    CellGrid grid;
    grid.SetTableSize(0, 2);
    // Metrics of 10 pixels per character and 12-pixel lines: "Column 0" has 8 characters, giving
    // 80.
    grid.SetHeaderMetrics(std::make_shared<XFixedTextMetrics>(10, 12));
    EXPECT_EQ(grid.MeasureHeaderText(0), 80);  // "Column 0"
    // Column 1 takes the wider of its two lines, 80 for "Column 1" against 40 for "DAPI".
    EXPECT_EQ(grid.MeasureHeaderText(1), 80);  // wider than "DAPI"
    EXPECT_EQ(grid.GetHeaderHeight(), 2 * 12 + 6);
    grid.SetHeaderMetrics(nullptr);  // back to the fixed default
    // With no header metrics the default character width is used for the same 8 characters.
    EXPECT_EQ(grid.MeasureHeaderText(0), 8 * XFixedTextMetrics::kDefaultCharWidth);
}

TEST(TableGrid, ShrinkingTheTableDropsSelectionOutsideAndAnnouncesIt) {
    CellGrid grid;
    grid.SetTableSize(5, 2);
    grid.GetSelector().SelectRow(4);
    grid.GetSelector().SelectCell(1, 0);
    EXPECT_EQ(grid.selectionChanges, 2);
    // Shrinking to 3 rows drops row 4's selection, which counts as one change; row 1's cell
    // survives.
    grid.SetTableSize(3, 2);
    EXPECT_EQ(grid.selectionChanges, 3);
    EXPECT_EQ(grid.GetSelector().GetSelectedRows(), (std::vector<SInt32>{1}));
    // New columns start unselected, so cell (1,4) is off and nothing changed.
    grid.SetTableSize(3, 5);  // growing keeps the selection and says nothing
    EXPECT_EQ(grid.selectionChanges, 3);
    EXPECT_TRUE(grid.GetSelector().IsCellSelected(1, 0));
    EXPECT_FALSE(grid.GetSelector().IsCellSelected(1, 4));
}
