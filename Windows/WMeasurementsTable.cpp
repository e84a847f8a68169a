/*
 * Deletes objects from a measurement session as undoable steps, orders and sizes the table's
 * columns from the user's stored layout, and passes the selection on to feedback. Both delete
 * paths run the indices through CheckedRows before RemoveObjects, so a bad index throws before
 * anything is removed. ArrangeColumns reads the layout through WMeasurementsTableLayout::Apply.
 * SaveColumnLayout writes it back after each user width change or column move. Every selection
 * change hands at most kMaxFeedbackObjects objects to itsFeedback and to the optional handler.
 */
#include "WMeasurementsTable.h"

#include <algorithm>
#include <fmt/format.h>
#include <set>

#include "CorvaneInternalError.h"
#include "StDeferTableAdjustment.h"
#include "WMeasurementsTableLayout.h"
#include "XDBGetMutableSample.h"
#include "XException.h"
#include "XMeasurementDisplayStrategy.h"
#include "XProgress.h"
#include "XUndoSample.h"
#include "XUserPrefsSaver.h"

// Checks every index before any row is touched and returns them unchanged in the caller's order.
// An index at or past the row count throws, and so does a repeated index: for {3, 7, 3} the second
// 3 throws. An empty list returns an empty vector.
static std::vector<size_t> CheckedRows(const XDataMeasurementSession& session, const std::vector<UInt32>& indices) {
    std::set<UInt32> seen;
    for (UInt32 index : indices) {
        if (index >= session.GetRowCount())
            throw XException(kErrBadArgument, XString(fmt::format("the session has no object {}", index)));
        if (!seen.insert(index).second)
            throw XException(kErrBadArgument, XString(fmt::format("object {} is named twice", index)));
    }
    return std::vector<size_t>(indices.begin(), indices.end());
}

static void RemoveObjects(XDataMeasurementSession& session, const std::vector<size_t>& rows) {
    XProgress progress(static_cast<UInt32>(rows.size()), 3, 2000, false);
    progress.SetMessage("Deleting measurements...");
    // All rows go to DeleteRows in one call, and the progress advances by the whole count once
    // that call returns.
    session.DeleteRows(rows);
    progress.Increment(static_cast<UInt32>(rows.size()));
}

// The row check can throw before either Commit is reached. The session is committed before the
// undo step, the same order DeleteSelectedMeasurements uses.
void WMeasurementsTable::DeleteObjects(UInt32 sessionID, const std::vector<UInt32>& objectIndices) {
    XUndoSample undo("Delete Measurements");
    XDBGetMutableSample<XDataMeasurementSession> session(sessionID);
    RemoveObjects(*session, CheckedRows(*session, objectIndices));
    session.Commit();
    undo.Commit();
}

void WMeasurementsTable::DeleteSelectedMeasurements() {
    // A zero session ID means no session is bound. That case is reported as an internal error and
    // nothing is deleted.
    if (GetSessionID() == 0) {
        CorvaneInternalError("sessionID", "WMeasurementsTable", __LINE__);
        return;
    }
    std::vector<UInt32> objects = GetSelectedObjects();
    XUndoSample undo("Delete Measurements");
    XDBGetMutableSample<XDataMeasurementSession> session(GetSessionID());
    // Checked before the deferred-adjustment scope opens, so bad indices throw before the table is
    // changed.
    std::vector<size_t> rows = CheckedRows(*session, objects);
    {
        // The deferral covers the removal, the unselect and the session commit, and ends at the
        // closing brace before the undo step commits and the table rebinds.
        StDeferTableAdjustment defer(*this);
        RemoveObjects(*session, rows);
        // Only once the rows are gone from the copy: a cancelled deletion keeps the selection.
        UnselectAllCells();
        session.Commit();
    }
    undo.Commit();
    // The rows now name other objects: show the session as it is.
    BindSession(GetSessionID(), GetPlaceholderID());
}

// Each column is matched against the stored entries by its two header lines. The display name is
// empty when a pair has no strategy. Apply returns entries whose itsPosition indexes back into
// columns. For columns [A, B, C] and stored entries [C, A], the result is [C, A, B] with widths
// [wC, wA, -1].
std::vector<SInt32> WMeasurementsTable::ArrangeColumns(std::vector<XColumnPair>& columns) {
    std::vector<WMeasurementsTableLayout::Column> entries;
    for (const XColumnPair& pair : columns) {
        WMeasurementsTableLayout::Column entry;
        entry.itsDisplayName = pair.itsStrategy ? pair.itsStrategy->GetDisplayName() : XString();
        // With a single channel the channel name is left empty, so entries are matched on the
        // display name and an empty channel line.
        entry.itsChannelName = GetChannelCount() > 1 ? pair.itsChannelName : XString();
        entries.push_back(entry);
    }
    XUserPrefsSaver prefs;
    std::vector<WMeasurementsTableLayout::Column> ordered =
        WMeasurementsTableLayout(prefs, GetLayoutSection()).Apply(entries);
    std::vector<XColumnPair> arranged;
    std::vector<SInt32> widths;
    for (const auto& entry : ordered) {
        // itsPosition is the index into entries, and entries runs parallel to columns.
        arranged.push_back(columns[entry.itsPosition]);
        // -1 marks a column that no stored entry matched.
        widths.push_back(entry.itsHasStoredWidth ? entry.itsWidth : -1);
    }
    columns = std::move(arranged);
    return widths;
}

// The header lines are mapped to the same fields ArrangeColumns matches on: the second line is the
// display name and the first is the channel name. Save uses each column's current width.
void WMeasurementsTable::SaveColumnLayout() {
    std::vector<WMeasurementsTableLayout::Column> current;
    for (SInt32 c = 0; c < GetColumnCount(); ++c) {
        HeaderText header = GetHeaderText(c);
        WMeasurementsTableLayout::Column column;
        column.itsDisplayName = header.itsSecondLine;
        column.itsChannelName = header.itsFirstLine;
        column.itsWidth = GetColumnWidth(c);
        current.push_back(column);
    }
    XUserPrefsSaver prefs;
    WMeasurementsTableLayout(prefs, GetLayoutSection()).Save(current);
}

void WMeasurementsTable::SetColumnWidthByUser(SInt32 column, SInt32 width) {
    SetColumnWidth(column, width);
    // The whole layout is rewritten on every width change, not just the changed column.
    SaveColumnLayout();
}

void WMeasurementsTable::ColumnMoved(SInt32 from, SInt32 to) {
    WMeasurementsSessionTable::ColumnMoved(from, to);
    // The base moves the column first, so the saved order is the new display order.
    SaveColumnLayout();
}

void WMeasurementsTable::SelectedObjectsChanged() {
    HandToFeedback(GetSelectedObjects());
}

void WMeasurementsTable::HandToFeedback(const std::vector<UInt32>& objects) {
    // Only the first kMaxFeedbackObjects are kept. With 800 selected objects, objects 0 to 499 of
    // the selection go to the feedback and to the handler.
    size_t count = std::min(objects.size(), kMaxFeedbackObjects);
    std::vector<UInt32> handed(objects.begin(), objects.begin() + static_cast<ptrdiff_t>(count));
    itsFeedback.SetFeedbackObjects(handed, GetSessionID(), GetPlaceholderID());
    // The handler is optional and gets the same truncated list as itsFeedback.
    if (itsFeedbackHandler) itsFeedbackHandler(GetSessionID(), GetPlaceholderID(), handed);
}
