// The grid's cell selection: rows and cells, select all, reverse,
// snapshots, and change announcements that can be locked.
#include <gtest/gtest.h>

#include <vector>

#include "CorvaneInternalError.h"
#include "WTableSelectorChangedLock.h"

namespace {

struct CountingSelector {
    CountingSelector(SInt32 rows, SInt32 columns) {
        // Resizing before the handler is set keeps the initial sizing out of the change count.
        selector.Resize(rows, columns);
        selector.SetChangeHandler([this] { ++changes; });
    }
    WTableMultiRowColumnSelector selector;
    int changes = 0;
};

}  // namespace

TEST(TableSelector, RowsAreSelectedWhenAnyCellIs) {
    CountingSelector s(4, 3);
    // Selecting one cell is enough for its row to count as selected.
    s.selector.SelectCell(2, 1);
    s.selector.SelectRow(0);
    EXPECT_TRUE(s.selector.IsRowSelected(2));
    EXPECT_TRUE(s.selector.IsRowSelected(0));
    EXPECT_FALSE(s.selector.IsRowSelected(1));
    EXPECT_EQ(s.selector.GetSelectedRows(), (std::vector<SInt32>{0, 2}));
    // Row 0 adds its 3 cells to the single cell in row 2, giving 4.
    EXPECT_EQ(s.selector.GetSelectedCellCount(), 4u);
    s.selector.SelectCell(2, 1, false);
    EXPECT_EQ(s.selector.GetSelectedRows(), (std::vector<SInt32>{0}));
    // One announcement each for the two selections and the unselect.
    EXPECT_EQ(s.changes, 3);
}

TEST(TableSelector, OnlyRealChangesAreAnnounced) {
    CountingSelector s(3, 2);
    struct Step {
        const char* what;
        void (*apply)(WTableMultiRowColumnSelector&);
        bool announced;
    };
    // Each step records whether it should announce exactly once or not at all, checked one by one
    // in the loop below.
    const Step steps[] = {
        {"select row 1", [](WTableMultiRowColumnSelector& x) { x.SelectRow(1); }, true},
        {"select row 1 again", [](WTableMultiRowColumnSelector& x) { x.SelectRow(1); }, false},
        {"select a selected cell", [](WTableMultiRowColumnSelector& x) { x.SelectCell(1, 0); }, false},
        {"select rows 0 and 1", [](WTableMultiRowColumnSelector& x) { x.SelectRows({0, 1}); }, true},
        {"select all", [](WTableMultiRowColumnSelector& x) { x.SelectAllCells(); }, true},
        {"select all again", [](WTableMultiRowColumnSelector& x) { x.SelectAllCells(); }, false},
        {"unselect all", [](WTableMultiRowColumnSelector& x) { x.UnselectAllCells(); }, true},
        {"unselect all again", [](WTableMultiRowColumnSelector& x) { x.UnselectAllCells(); }, false},
        {"row range 2..0", [](WTableMultiRowColumnSelector& x) { x.SelectRowRange(2, 0); }, true},
    };
    for (const Step& step : steps) {
        int before = s.changes;
        step.apply(s.selector);
        EXPECT_EQ(s.changes - before, step.announced ? 1 : 0) << step.what;
    }
    EXPECT_EQ(s.selector.GetSelectedCellCount(), 6u);
}

TEST(TableSelector, ReverseFlipsEveryCell) {
    CountingSelector s(3, 2);
    s.selector.SelectCell(0, 0);
    s.selector.SelectRow(2);
    // Every cell is flipped: from (0,0) and both cells of row 2 (3 of 6 cells) the result is (0,1)
    // and both of row 1, again 3 cells.
    s.selector.ReverseSelection();
    EXPECT_FALSE(s.selector.IsCellSelected(0, 0));
    EXPECT_TRUE(s.selector.IsCellSelected(0, 1));
    EXPECT_TRUE(s.selector.IsRowSelected(1));
    EXPECT_FALSE(s.selector.IsRowSelected(2));
    EXPECT_EQ(s.selector.GetSelectedRows(), (std::vector<SInt32>{0, 1}));
    EXPECT_EQ(s.selector.GetSelectedCellCount(), 3u);
    // Flipping twice restores the original rows, and each flip is one announcement, making 4 with
    // the two selections.
    s.selector.ReverseSelection();
    EXPECT_EQ(s.selector.GetSelectedRows(), (std::vector<SInt32>{0, 2}));
    EXPECT_EQ(s.changes, 4);
}

TEST(TableSelector, LockedChangesAreNotAnnouncedEvenLater) {
    CountingSelector s(5, 1);
    {
        // Locks nest; notifications stay locked until the outermost lock ends.
        WTableSelectorChangedLock lock(s.selector);
        {
            WTableSelectorChangedLock nested(s.selector);
            s.selector.SelectRow(1);
        }
        EXPECT_TRUE(s.selector.AreNotificationsLocked());
        s.selector.SelectRow(3);
    }
    EXPECT_FALSE(s.selector.AreNotificationsLocked());
    // Changes made under a lock are never announced afterwards, not even once when the lock is
    // released.
    EXPECT_EQ(s.changes, 0);
    EXPECT_EQ(s.selector.GetSelectedRows(), (std::vector<SInt32>{1, 3}));
    s.selector.SelectRow(4);
    EXPECT_EQ(s.changes, 1);
}

TEST(TableSelector, SnapshotRestoresWithinTheCurrentSize) {
    CountingSelector s(4, 2);
    s.selector.SelectRow(1);
    s.selector.SelectCell(3, 1);
    // The snapshot holds row 1's two cells and cell (3,1).
    auto snapshot = s.selector.GetSelection();
    s.selector.UnselectAllCells();
    s.selector.Resize(3, 2);  // row 3 no longer exists
    s.selector.SelectRow(0);
    int before = s.changes;
    // Restoring keeps only snapshot cells inside the current 3 rows, so (3,1) is dropped; the
    // result differs from the current row 0 selection, so one change is announced.
    s.selector.SetSelection(snapshot);
    EXPECT_EQ(s.changes, before + 1);
    EXPECT_EQ(s.selector.GetSelectedRows(), (std::vector<SInt32>{1}));
    EXPECT_EQ(s.selector.GetSelectedCellCount(), 2u);
    // The restored selection already matches, so no announcement is made.
    s.selector.SetSelection(snapshot);  // nothing differs now
    EXPECT_EQ(s.changes, before + 1);
}

TEST(TableSelector, CellsOutsideTheGridAreReportedAndIgnored) {
    CountingSelector s(2, 2);
    std::vector<std::string> reports;
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) { reports.push_back(r.expression); });
    s.selector.SelectCell(2, 0);
    s.selector.SelectRow(-1);
    s.selector.SelectRows({0, 5});
    // Each out-of-range request is reported once, including row 5 in the list, while the valid row
    // 0 in that same list is still selected.
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(s.selector.GetSelectedRows(), (std::vector<SInt32>{0}));
    // Queries outside the grid answer false.
    EXPECT_FALSE(s.selector.IsCellSelected(7, 7));
    EXPECT_FALSE(s.selector.IsRowSelected(-3));
}
