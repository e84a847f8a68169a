// The measured-objects, track and summary tables: rows and columns, hidden
// columns, binding, sorting, widths, selection hand-off and deleting.
#include <gtest/gtest.h>

#include "CorvaneInternalError.h"
#include "TablesFixture.h"
#include "WMeasurementsGeneralTable.h"
#include "WMeasurementsTrackTable.h"
#include "WSummaryTable.h"
#include "XDBGetMutableSample.h"
#include "XDBGetSample.h"
#include "XFixedTextMetrics.h"
#include "XTime.h"
#include "XUndoSample.h"

using namespace tables_test;

namespace {

// Returns {0, 1, ..., count-1}; Iota(500) is the list of the first 500 object indices.
std::vector<UInt32> Iota(UInt32 count) {
    std::vector<UInt32> v(count);
    for (UInt32 i = 0; i < count; ++i) v[i] = i;
    return v;
}

}  // namespace

// The cases show that a region counts as track-like with a name such as "Track  12" or "Track
// 1.5" but not with one space, no number, a letter after the number, a prefix or "inf". A track
// object counts whatever its name, as "Nucleus" shows.
TEST_F(TablesTest, TracksAndObjectsGoToTheirOwnTables) {
    struct Case {
        const char* name;
        bool region;
        bool trackLike;
    };
    const Case cases[] = {
        {"Track  12", true, true},   {"Track 12", true, false},  {"Track  1.5", true, true},
        {"Track  ", true, false},    {"Track  12a", true, false}, {"My Track  7", true, false},
        {"Track  inf", true, false}, {"Nucleus", false, true},  // a track object, whatever its name
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure inside the loop, so a failing row of the
        // table can be told apart.
        SCOPED_TRACE(c.name);
        if (c.region)
            EXPECT_EQ(WMeasurementsGeneralTable::IsTrackLike(Region(1, c.name)), c.trackLike);
        else
            EXPECT_EQ(WMeasurementsGeneralTable::IsTrackLike(Track(1, c.name)), c.trackLike);
    }

    // The track sits between the two regions, so the row maps below show session row indices
    // rather than positions in each table.
    XTrackMeasurementObject track = Track(1, "t", {{"TimeSpan", "", 2}});
    XRegionMeasurementObject a = Region(2, "a", {{"Voxel Count", "", 4}});
    XRegionMeasurementObject b = Region(3, "b", {{"Voxel Count", "", 5}});
    UInt32 session = AddSession("s", {a, track, b});
    WMeasurementsGeneralTable objects;
    WMeasurementsTrackTable tracks;
    objects.BindSession(session, itsImage);
    tracks.BindSession(session, itsImage);
    // The objects table keeps session rows 0 and 2 (a and b) and the track table keeps row 1. The
    // stored "TimeSpan" value appears under the heading "Time Span".
    EXPECT_EQ(objects.GetRowMap(), (std::vector<UInt32>{0, 2}));
    EXPECT_EQ(tracks.GetRowMap(), (std::vector<UInt32>{1}));
    EXPECT_EQ(Headings(objects), (std::vector<std::string>{"ID", "Name", "Color", "Voxel Count"}));
    EXPECT_EQ(Headings(tracks), (std::vector<std::string>{"ID", "Name", "Color", "Time Span"}));
}

// A polyline alone shows Total Length but neither Voxel Count nor TimeSpan, although it carries
// those values. The table offers only the columns that apply to the kinds of objects it holds.
TEST_F(TablesTest, ObjectsTableShowsTheColumnsOfItsKinds) {
    std::vector<Value> values = {{"Total Length", "", 3}, {"Voxel Count", "", 1}, {"TimeSpan", "", 1}};
    XPolyLineMeasurementObject line = PolyLine(1, "l", values);
    UInt32 lines = AddSession("lines", {line});
    WMeasurementsGeneralTable table;
    table.BindSession(lines, itsImage);
    EXPECT_EQ(Headings(table), (std::vector<std::string>{"ID", "Name", "Color", "Total Length"}));

    XRegionMeasurementObject region = Region(2, "r", values);
    UInt32 mixed = AddSession("mixed", {line, region});
    // Binding the same table to another session rebuilds its columns, and the added region brings
    // Voxel Count in after Total Length.
    table.BindSession(mixed, itsImage);
    EXPECT_EQ(Headings(table), (std::vector<std::string>{"ID", "Name", "Color", "Total Length", "Voxel Count"}));
}

TEST_F(TablesTest, HiddenColumnsAreLeftOutInEveryChannel) {
    // Mean is given for channel B before channel A, yet the headings list "Mean [A]" first.
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 4}, {"Mean", "B", 1}, {"Mean", "A", 2}});
    UInt32 session = AddSession("s", {a});
    WMeasurementsGeneralTable table;
    table.BindSession(session, itsImage);
    EXPECT_EQ(Headings(table), (std::vector<std::string>{"ID", "Name", "Color", "Voxel Count", "Mean [A]", "Mean [B]"}));
    // Column 4 is "Mean [A]": with several channels, the header's first line is the channel and
    // the second is the measurement name.
    EXPECT_EQ(table.GetHeaderText(4), (WHeaderTableWnd::HeaderText{"A", "Mean"}));

    // Hiding is by display name, so hiding "Mean" removes both channel columns at once.
    HideColumn(session, "Mean");
    HideColumn(session, "Color");
    HideColumn(session, "Voxel Count", false);  // stored as shown
    table.BindSession(session, itsImage);
    EXPECT_EQ(Headings(table), (std::vector<std::string>{"ID", "Name", "Voxel Count"}));

    // The summary table honours the same hidden columns; it has a Name column for the statistic
    // names but no ID or Color column.
    WSummaryTable summary;
    summary.BindSession(session, itsImage);
    EXPECT_EQ(Headings(summary), (std::vector<std::string>{"Name", "Voxel Count"}));
}

TEST_F(TablesTest, SingleChannelHeadersHaveAnEmptyFirstLine) {
    XRegionMeasurementObject a = Region(1, "a", {{"Mean", "DAPI", 2}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a}), itsImage);
    // Column 3 is the first measurement column after ID, Name and Color. With a single channel,
    // neither the header nor the heading carries the channel name.
    EXPECT_EQ(table.GetHeaderText(3), (WHeaderTableWnd::HeaderText{"", "Mean"}));
    EXPECT_EQ(table.GetColumnHeading(3), "Mean");
}

TEST_F(TablesTest, NumericSortIsStableAndTakesMissingValuesAsZero) {
    // Objects (name, value): ties on 2 and on 0 (NaN sorts as 0).
    struct Obj {
        const char* name;
        double value;
    };
    // In session order the values are p 2, q NaN, r -1, s 2, t 0 and u 5. Ascending gives r(-1),
    // q(0), t(0), p(2), s(2), u(5), where q stays ahead of t because it comes first in the
    // session. The last step starts from the name sort u t s r q p, so its ties come out as s
    // before p and t before q.
    const Obj objects[] = {{"p", 2}, {"q", kNaN}, {"r", -1}, {"s", 2}, {"t", 0}, {"u", 5}};
    std::vector<XRegionMeasurementObject> made;
    for (size_t i = 0; i < std::size(objects); ++i)
        made.push_back(Region(SInt32(i + 1), objects[i].name, {{"Voxel Count", "", objects[i].value}}));
    UInt32 session = AddSession("s", {made[0], made[1], made[2], made[3], made[4], made[5]});
    WMeasurementsGeneralTable table;
    table.BindSession(session, itsImage);
    // Column indices are looked up by heading so the test does not depend on the column order.
    SInt32 count = ColumnOf(table, "Voxel Count"), name = ColumnOf(table, "Name");

    struct Step {
        SInt32 column;
        bool ascending;
        std::vector<std::string> names;
    };
    const Step steps[] = {
        {count, true, {"r", "q", "t", "p", "s", "u"}},
        {count, true, {"r", "q", "t", "p", "s", "u"}},   // again: unchanged
        {count, false, {"u", "p", "s", "q", "t", "r"}},  // ties keep their previous order
        {name, false, {"u", "t", "s", "r", "q", "p"}},
        {count, false, {"u", "s", "p", "t", "q", "r"}},
    };
    for (const Step& step : steps) {
        // Sorting again with the same column and direction keeps the row order, and each step also
        // records the sort column and direction that the getters return.
        table.SortByColumn(step.column, step.ascending);
        EXPECT_EQ(ColumnTexts(table, name), step.names);
        EXPECT_TRUE(table.IsSorted());
        EXPECT_EQ(table.GetSortColumn(), step.column);
        EXPECT_EQ(table.IsSortAscending(), step.ascending);
    }
}

TEST_F(TablesTest, SortingKeepsTheSelectedObjectsSelected) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 3}});
    XRegionMeasurementObject b = Region(2, "b", {{"Voxel Count", "", 1}});
    // With a = 3, b = 1 and c = 2, sorting ascending puts c in row 1 and a in row 2.
    XRegionMeasurementObject c = Region(3, "c", {{"Voxel Count", "", 2}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a, b, c}), itsImage);
    std::vector<std::vector<UInt32>> handed;
    // The handler gets the session, the placeholder and the selected object indices each time the
    // selection is announced.
    table.SetFeedbackHandler([&](UInt32, UInt32, const std::vector<UInt32>& objects) { handed.push_back(objects); });
    table.GetSelector().SelectRow(0);  // object a
    table.GetSelector().SelectRow(2);  // object c
    EXPECT_EQ(table.GetSelectedObjects(), (std::vector<UInt32>{0, 2}));
    size_t announcements = handed.size();
    table.SortByColumn(ColumnOf(table, "Voxel Count"), true);  // b, c, a
    EXPECT_EQ(table.GetSelector().GetSelectedRows(), (std::vector<SInt32>{1, 2}));
    // Selected objects are listed in row order, so after the sort c (object 2) comes before a
    // (object 0).
    EXPECT_EQ(table.GetSelectedObjects(), (std::vector<UInt32>{2, 0}));
    EXPECT_EQ(handed.size(), announcements);  // reselecting is not announced
}

TEST_F(TablesTest, RebindingRestoresSortAndSelection) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 3}, {"Mean", "A", 1}});
    XRegionMeasurementObject b = Region(2, "b", {{"Voxel Count", "", 1}, {"Mean", "A", 2}});
    XRegionMeasurementObject c = Region(3, "c", {{"Voxel Count", "", 2}, {"Mean", "A", 3}});
    UInt32 session = AddSession("s", {a, b, c});
    WMeasurementsGeneralTable table;
    table.BindSession(session, itsImage);
    // Sorting descending gives a(3), c(2), b(1), so row 1 holds c, which is object index 2.
    table.SortByColumn(ColumnOf(table, "Voxel Count"), false);  // a, c, b
    table.GetSelector().SelectRow(1);                            // c
    // Hiding Mean changes the column set, so the restored sort column is checked by its heading
    // rather than by its index.
    HideColumn(session, "Mean");
    table.BindSession(session, itsImage);
    EXPECT_TRUE(table.IsSorted());
    EXPECT_FALSE(table.IsSortAscending());
    EXPECT_EQ(table.GetColumnHeading(table.GetSortColumn()), "Voxel Count");
    EXPECT_EQ(ColumnTexts(table, ColumnOf(table, "Name")), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(table.GetSelectedObjects(), (std::vector<UInt32>{2}));

    // The sorted column hidden meanwhile: the table comes back unsorted.
    HideColumn(session, "Voxel Count");
    // The sorted column is gone, so the rows return to session order.
    table.BindSession(session, itsImage);
    EXPECT_FALSE(table.IsSorted());
    EXPECT_EQ(table.GetSortColumn(), -1);
    EXPECT_EQ(ColumnTexts(table, ColumnOf(table, "Name")), (std::vector<std::string>{"a", "b", "c"}));

    // Another session: no selection is carried over.
    UInt32 other = AddSession("t", {a, b, c});
    // The selection is made before binding to another session, so the check shows it is dropped
    // rather than carried over.
    table.GetSelector().SelectRow(0);
    table.BindSession(other, itsImage);
    EXPECT_TRUE(table.GetSelectedObjects().empty());
}

TEST_F(TablesTest, FailedBindingLeavesAnEmptyUnboundTable) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 3}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a}), itsImage);
    table.GetSelector().SelectRow(0);
    // The image is not a measurement session, so binding to it throws kErrWrongSampleClass, and
    // every field of the table is then reset.
    EXPECT_EQ(ErrorOf([&] { table.BindSession(itsImage, itsImage); }), kErrWrongSampleClass);
    EXPECT_EQ(table.GetSessionID(), 0u);
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetColumnCount(), 0);
    EXPECT_TRUE(table.GetRowMap().empty());
    EXPECT_TRUE(table.GetColumnRemapTable().empty());
    EXPECT_TRUE(table.GetSelectedObjects().empty());
}

TEST_F(TablesTest, BindingASessionWithoutPlaceholderIsReported) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 3}});
    UInt32 session = AddSession("s", {a});
    std::vector<std::string> reports;
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) { reports.push_back(r.expression); });
    WMeasurementsGeneralTable table;
    // A nonzero session with placeholder 0 reports an internal error whose expression is
    // "placeholderID", yet the table still binds its one row.
    table.BindSession(session, 0);
    EXPECT_EQ(reports, (std::vector<std::string>{"placeholderID"}));
    EXPECT_EQ(table.GetRowCount(), 1);
    reports.clear();
    table.BindSession(0, 0);  // unbinding needs no placeholder
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(table.GetRowCount(), 0);
}

TEST_F(TablesTest, BestColumnWidth) {
    XRegionMeasurementObject a = Region(1, "", {{"Voxel Count", "", 123456}});
    XRegionMeasurementObject b = Region(2, "", {{"Voxel Count", "", 7}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a, b}), itsImage);
    SInt32 name = ColumnOf(table, "Name"), count = ColumnOf(table, "Voxel Count");
    // Empty names under a short header: the minimum, 32 + 8.
    EXPECT_EQ(table.GetBestColumnWidth(name, nullptr, true), 40);
    // "Voxel Count" is 11 characters of 7 pixels; "123456.0" is 8.
    EXPECT_EQ(table.GetBestColumnWidth(count, nullptr, false), 77 + 8);
    // With these metrics the expected 104 is 96 of text plus the same 8 of padding.
    XFixedTextMetrics wide(12, 16);
    EXPECT_EQ(table.GetBestColumnWidth(count, &wide, true), 96 + 8);
    // Binding gives every column max(best width, 64).
    EXPECT_EQ(table.GetColumnWidth(name), 64);
    EXPECT_EQ(table.GetColumnWidth(count), 85);
}

TEST_F(TablesTest, SelectionHandOffStopsAt500WhileDeletingTakesAll) {
    std::vector<XRegionMeasurementObject> made;
    for (int i = 1; i <= 600; ++i)
        made.push_back(Region(i, XString("o" + std::to_string(i)), {{"Voxel Count", "", double(i)}}));
    auto session = std::make_unique<XDataMeasurementSession>("many");
    for (const auto& object : made) session->AddRow(object);
    // A 601st object named "kept" stays out of the selection, showing that deleting removes only
    // the selected rows.
    session->AddRow(Region(601, "kept"));
    UInt32 id = XSampleDB::GetDB().AddSample(std::move(session), itsImage, -1, XSampleDB::kChildTypeDerived);

    WMeasurementsGeneralTable table;
    table.SetMeasureCellsOnBind(false);
    table.BindSession(id, itsImage);
    std::vector<UInt32> handed;
    UInt32 handedSession = 0, handedPlaceholder = 0;
    table.SetFeedbackHandler([&](UInt32 s, UInt32 p, const std::vector<UInt32>& objects) {
        handedSession = s;
        handedPlaceholder = p;
        handed = objects;
    });
    // The range is inclusive: rows 0 to 599 are 600 objects, which leaves row 600, "kept",
    // unselected.
    table.GetSelector().SelectRowRange(0, 599);
    EXPECT_EQ(table.GetSelectedObjects().size(), 600u);
    // The hand-off carries only the first 500 selected indices, while GetSelectedObjects still
    // returns all 600.
    EXPECT_EQ(handed, Iota(500));
    EXPECT_EQ(handedSession, id);
    EXPECT_EQ(handedPlaceholder, itsImage);

    // Deleting removes all 600 selected objects, not just the 500 handed off. It then clears the
    // selection and announces an empty list.
    table.DeleteSelectedMeasurements();
    XDBGetSample<XDataMeasurementSession> after(id);
    ASSERT_EQ(after->GetRowCount(), 1u);
    EXPECT_EQ(after->GetRow(0)->GetName(), "kept");
    EXPECT_EQ(table.GetRowCount(), 1);
    EXPECT_TRUE(table.GetSelectedObjects().empty());
    EXPECT_TRUE(handed.empty());

    // One undo step brings every object back.
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Delete Measurements");
    XSampleDB::GetDB().Undo();
    EXPECT_EQ(XDBGetSample<XDataMeasurementSession>(id)->GetRowCount(), 601u);
}

TEST_F(TablesTest, DeletingObjectsByIndexChecksEveryIndexFirst) {
    XRegionMeasurementObject a = Region(1, "a"), b = Region(2, "b"), c = Region(3, "c");
    UInt32 session = AddSession("s", {a, b, c});
    // Index 3 is out of range for three rows and {1, 1} repeats an index. Both throw
    // kErrBadArgument before anything is deleted, as the unchanged count of 3 then shows.
    EXPECT_EQ(ErrorOf([&] { WMeasurementsTable::DeleteObjects(session, {0, 3}); }), kErrBadArgument);
    EXPECT_EQ(ErrorOf([&] { WMeasurementsTable::DeleteObjects(session, {1, 1}); }), kErrBadArgument);
    EXPECT_EQ(XDBGetSample<XDataMeasurementSession>(session)->GetRowCount(), 3u);
    // The indices may come in any order: {2, 0} removes c and a and leaves b.
    WMeasurementsTable::DeleteObjects(session, {2, 0});
    XDBGetSample<XDataMeasurementSession> after(session);
    ASSERT_EQ(after->GetRowCount(), 1u);
    EXPECT_EQ(after->GetRow(0)->GetName(), "b");
}

TEST_F(TablesTest, TrackTableAnnouncesTrackingIDsOfItsSelection) {
    XTrackMeasurementObject t1 = Track(1, "t1", {{"Tracking ID", "", 7}});
    XTrackMeasurementObject t2 = Track(2, "t2", {{"Tracking ID", "", 9}});
    XRegionMeasurementObject r1 = Region(3, "r1", {{"Tracking ID", "", 9}});
    XRegionMeasurementObject r2 = Region(4, "r2", {{"Tracking ID", "", 7}});
    XRegionMeasurementObject r3 = Region(5, "r3", {{"Tracking ID", "", 9}});
    // In session order, t1, r1, t2, r2 and r3 have row indices 0 to 4. The track table holds t1
    // and t2, and the objects table holds the three regions.
    UInt32 session = AddSession("s", {t1, r1, t2, r2, r3});
    WMeasurementsTrackTable tracks;
    WMeasurementsGeneralTable objects;
    tracks.BindSession(session, itsImage);
    objects.BindSession(session, itsImage);
    std::vector<UInt32> shown;
    objects.SetFeedbackHandler([&](UInt32, UInt32, const std::vector<UInt32>& o) { shown = o; });
    tracks.SetTrackSelectionHandler(
        [&](UInt32 s, const std::vector<double>& ids) { objects.ShowObjectsOfTracks(s, ids); });
    tracks.GetSelector().SelectRow(1);  // t2
    EXPECT_EQ(tracks.GetSelectedTrackingIDs(), (std::vector<double>{9}));
    // Selecting t2 gives tracking ID 9, and the objects with ID 9 are r1 and r3, at session rows 1
    // and 4.
    EXPECT_EQ(shown, (std::vector<UInt32>{1, 4}));
}

TEST_F(TablesTest, SummaryTableShowsStatisticsOfSummarisableColumns) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 10}, {"Time", "", 2000000}});
    XRegionMeasurementObject b = Region(2, "b", {{"Voxel Count", "", 30}, {"Time", "", 1000000}});
    XRegionMeasurementObject c = Region(3, "c", {{"Voxel Count", "", 20}});
    UInt32 session = AddSession("s", {a, b, c});
    WSummaryTable summary;
    summary.BindSession(session, itsImage);
    // The headings put Time before Voxel Count, although each object lists Voxel Count first.
    EXPECT_EQ(Headings(summary), (std::vector<std::string>{"Name", "Time", "Voxel Count"}));
    SInt32 count = ColumnOf(summary, "Voxel Count"), time = ColumnOf(summary, "Time");
    EXPECT_EQ(ColumnTexts(summary, 0),
              (std::vector<std::string>{"Min", "Max", "Mean", "Sum", "Variance", "S.D.", "Count"}));
    // For Voxel Count 10, 30 and 20, the sum is 60 and the count is 3.
    EXPECT_EQ(ColumnTexts(summary, count)[3], "60.0");
    EXPECT_EQ(ColumnTexts(summary, count)[6], "3.0");
    // The minimum of Time is shown as a time string, while its sum (row 3) is N/A.
    EXPECT_EQ(ColumnTexts(summary, time)[0], XTime(1000000).GetTimeString(1, 3));
    EXPECT_EQ(ColumnTexts(summary, time)[3], "N/A");
    EXPECT_FALSE(summary.CanDoClear());

    // Sorting orders the seven rows by the column's values (N/A as 0), or by name.
    summary.SortByColumn(count, false);
    EXPECT_EQ(ColumnTexts(summary, 0),
              (std::vector<std::string>{"Variance", "Sum", "Max", "Mean", "Min", "S.D.", "Count"}));
    summary.SortByColumn(0, true);
    EXPECT_EQ(ColumnTexts(summary, 0),
              (std::vector<std::string>{"Count", "Max", "Mean", "Min", "S.D.", "Sum", "Variance"}));

    // Moving a column moves its statistics with it.
    summary.MoveColumn(count, 1);
    EXPECT_EQ(Headings(summary), (std::vector<std::string>{"Name", "Voxel Count", "Time"}));
    // After the name sort, row 5 is "Sum", so the moved Voxel Count column shows 60 there and Time
    // shows N/A.
    EXPECT_EQ(ColumnTexts(summary, 1)[5], "60.0");  // "Sum" after the name sort
    EXPECT_EQ(ColumnTexts(summary, 2)[5], "N/A");
}

TEST_F(TablesTest, UnboundTableDrawsItsMessage) {
    // The Recorder counts filled rectangles and keeps every text drawn, so the test can check what
    // is painted without a window.
    struct Recorder : XDrawContext {
        void FillRect(const XRect&, UInt32) override { ++fills; }
        void DrawText(const XString& text, const XRect&, UInt32) override { texts.push_back(text); }
        void SetTextColour(UInt32) override {}
        void SetFont(Font) override {}
        const XTextMetrics& GetMetrics() const override { return XFixedTextMetrics::GetDefault(); }
        int fills = 0;
        std::vector<std::string> texts;
    };
    WMeasurementsGeneralTable table;
    Recorder empty;
    table.Draw(empty, XRect{0, 0, 400, 300});
    EXPECT_EQ(empty.texts, (std::vector<std::string>{"There are no measurements to display."}));

    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 3}});
    table.BindSession(AddSession("s", {a}), itsImage);
    table.GetSelector().SelectRow(0);
    Recorder bound;
    table.Draw(bound, XRect{0, 0, 1000, 300});
    // Header lines of four columns, then the cells (the colour cell paints, it writes nothing).
    std::vector<std::string> cells(bound.texts.end() - 3, bound.texts.end());
    // The last three texts are the cells of the one row: ID "1.0", Name "a" and Voxel Count "3.0".
    EXPECT_EQ(cells, (std::vector<std::string>{"1.0", "a", "3.0"}));
    EXPECT_EQ(bound.fills, 4 + 1);  // four cell backgrounds and the colour swatch
}

TEST_F(TablesTest, IndexFaultsAreReportedWithTheirExpressions) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 3}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a}), itsImage);
    std::vector<std::pair<std::string, std::string>> reports;
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) { reports.emplace_back(r.expression, r.file); });
    // With one row and four columns, each out-of-range index returns a fallback value (UINT32_MAX,
    // a column with no strategy, or an empty header). It also reports the failed check's
    // expression and file, in call order.
    EXPECT_EQ(table.GetObjectIndex(1), UINT32_MAX);
    EXPECT_EQ(table.GetObjectIndex(-1), UINT32_MAX);
    EXPECT_EQ(table.GetColumn(4).itsStrategy, nullptr);
    EXPECT_EQ(table.GetHeaderText(4), WHeaderTableWnd::HeaderText{});
    const std::string file = "WMeasurementsSessionTable";
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{
                           {"index < SInt32( rowMap.size() )", file},
                           {"index >= 0", file},
                           {"index < SInt32( columnRemapTable.size() )", file},
                           {"col < SInt32( columnRemapTable.size() )", file}}));
}

TEST_F(TablesTest, ObjectsTableRebindsWhenItsSessionChanges) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 3}});
    XRegionMeasurementObject b = Region(2, "b", {{"Voxel Count", "", 4}});
    UInt32 session = AddSession("s", {a, b});
    UInt32 other = AddSession("t", {a});
    WMeasurementsGeneralTable table;
    table.BindSession(session, itsImage);
    // Once subscribed, the table hears of committed changes in the sample library and rebinds only
    // when the session it shows has changed.
    table.Subscribe(XSampleDB::GetDB());
    {
        // The braces end the mutable handle's life right after its commit, before the table is
        // read.
        XDBGetMutableSample<XDataMeasurementSession> changed(other);
        changed->DeleteRows({0});
        changed.Commit();
    }
    EXPECT_EQ(table.GetRowCount(), 2);  // another session changed
    {
        XDBGetMutableSample<XDataMeasurementSession> changed(session);
        changed->DeleteRows({0});
        changed.Commit();
    }
    EXPECT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(ColumnTexts(table, 1), (std::vector<std::string>{"b"}));
}
