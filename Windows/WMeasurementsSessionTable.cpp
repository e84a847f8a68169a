/*
 * Implements the common measurement-table base: binding a session empties the table, asks the
 * subclass for columns and rows, then puts back column widths, the sort and the cell selection
 * where the same session is rebound. The table keeps three parallel views of the data: itsRowMap
 * turns display rows into session object indices, itsColumnRemapTable turns display columns into
 * column pairs, and itsSelectedObjects is rebuilt from the selector whenever the selection or row
 * order changes. Sorting reorders only the row map. Export writes delimited text through the same
 * cell accessors the drawing uses. Draw sets the session pointer that DrawCell reads for the
 * duration of the base draw.
 */
#include "WMeasurementsSessionTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>

#include "CorvaneInternalError.h"
#include "StDeferTableAdjustment.h"
#include "WMeasurementTableMultiSelector.h"
#include "WModuleStatics.h"
#include "WTableSelectorChangedLock.h"
#include "XException.h"
#include "XMeasurementDisplayStrategy.h"
#include "XMeasurementDisplayStrategyManager.h"
#include "XMemoryStream.h"
#include "XProgress.h"
#include "XSamplePrefsSaver.h"
#include "XSessionColumnModel.h"

static const char* const kFile = "WMeasurementsSessionTable";

// Reports a broken precondition with the expression text the table's reports use.
static void Check(bool holds, const char* expression, int line) {
    // The report does not end the checking function by itself: each caller repeats the range test
    // afterwards and returns a fallback value, so execution continues if the report returns.
    if (!holds) CorvaneInternalError(expression, kFile, line);
}

const XString WMeasurementsSessionTable::kHideShowColumnsSection("Hide Show Columns List");

const XString& WMeasurementsSessionTable::GetLayoutSection() { return gMeasurementsTableSection; }

WMeasurementsSessionTable::WMeasurementsSessionTable() {
    // Every selection call below goes through this multi-row selector, so it must be installed
    // before any binding.
    SetSelector(std::make_unique<WMeasurementTableMultiSelector>());
}

WMeasurementsSessionTable::~WMeasurementsSessionTable() = default;

// --- Binding ---------------------------------------------------------------

void WMeasurementsSessionTable::BindSession(UInt32 sessionID, UInt32 placeholderID) {
    // Held for the whole binding, including the exception path, so it covers the emptying, the
    // rebuild and the width and sort restoration as one step.
    StDeferTableAdjustment defer(*this);

    std::vector<std::pair<XColumnPair, SInt32>> previousWidths;
    // Widths are kept only when the same non-zero session is rebound, and they are keyed by column
    // pair, not by position, so a column keeps its width even if the rebuilt table orders it
    // differently.
    if (sessionID != 0 && sessionID == itsSessionID)
        for (size_t c = 0; c < itsColumnRemapTable.size(); ++c)
            previousWidths.emplace_back(itsColumnRemapTable[c], GetColumnWidth(static_cast<SInt32>(c)));
    // Copied before Empty, because Empty clears the column table and resets the sort state to
    // unsorted.
    std::vector<XColumnPair> oldColumns = itsColumnRemapTable;
    bool wasSorted = itsSorted, wasAscending = itsAscending;
    SInt32 oldSortColumn = itsSortColumn;
    WTableMultiRowColumnSelector::Snapshot selection;
    if (sessionID == itsSessionID) selection = GetSelector().GetSelection();

    // Nothing to clear when no session was bound.
    if (itsSessionID != 0) Empty();

    itsSessionID = sessionID;
    itsPlaceholderID = placeholderID;
    // A non-zero session needs a non-zero placeholder; the check runs after the fields are set, so
    // the report does not stop the assignment.
    if (sessionID != 0 && placeholderID == 0) CorvaneInternalError("placeholderID", kFile, __LINE__);

    try {
        Rebuild(previousWidths);
        // The selection snapshot is by row and column position, so it is put back only after the
        // sort has been restored and the rows are again in the order they were in when it was
        // taken.
        if (wasSorted) RestoreSort(oldColumns, true, wasAscending, oldSortColumn);
        if (sessionID == itsPreviousSessionID && placeholderID == itsPreviousPlaceholderID)
            GetSelector().SetSelection(selection);
    } catch (...) {
        // On any failure the table is left empty and unbound with no selected objects; the
        // previous IDs stay those of the last successful binding, and the exception passes on.
        Empty();
        itsSessionID = 0;
        itsPlaceholderID = 0;
        itsSelectedObjects.clear();
        Invalidate();
        throw;
    }
    // Recorded only after success; BindSession compares against these next time to decide whether
    // to restore the selection.
    itsPreviousSessionID = sessionID;
    itsPreviousPlaceholderID = placeholderID;
    Invalidate();
}

// Does not clear itsSelectedObjects; only the failure path of BindSession does that.
void WMeasurementsSessionTable::Empty() {
    itsRowMap.clear();
    itsColumnRemapTable.clear();
    itsChannelCount = 0;
    SetSortState(false, true, -1);
    SetTableSize(0, 0);
}

void WMeasurementsSessionTable::Rebuild(const std::vector<std::pair<XColumnPair, SInt32>>& previousWidths) {
    if (itsSessionID == 0) {
        Empty();
        return;
    }
    // Columns are built and arranged before the rows, and the table size is set before the widths,
    // because ChooseWidth reads the new column table and the best-width measurement walks the new
    // row map.
    auto session = OpenSession();
    XSessionColumnModel model(*session, itsSessionID, XMeasurementDisplayStrategyManager::GetManager());
    itsChannelCount = model.GetChannelCount();
    std::vector<XColumnPair> columns = BuildColumns(*session, model);
    // ArrangeColumns may reorder `columns` in place and must return one entry per column; entry c
    // is the width for the final column c.
    std::vector<SInt32> arranged = ArrangeColumns(columns);
    itsColumnRemapTable = std::move(columns);
    itsRowMap = BuildRows(*session, model);
    ColumnsRebuilt(*session);
    SetTableSize(static_cast<SInt32>(itsRowMap.size()), static_cast<SInt32>(itsColumnRemapTable.size()));
    for (SInt32 c = 0; c < GetColumnCount(); ++c)
        SetColumnWidth(c, ChooseWidth(c, arranged[static_cast<size_t>(c)], previousWidths));
}

// A column keeps the width it had before a rebinding of the same session,
// else takes its stored width, else max(best width, 64).
SInt32 WMeasurementsSessionTable::ChooseWidth(SInt32 column, SInt32 arranged,
                                              const std::vector<std::pair<XColumnPair, SInt32>>& previousWidths) {
    // The first earlier width whose pair compares equal wins. Example: a pair that was 120 wide
    // keeps 120; otherwise an arranged 90 gives 90.
    const XColumnPair& pair = GetColumn(column);
    for (const auto& [previous, width] : previousWidths)
        if (previous == pair) return width;
    if (arranged >= 0) return arranged;
    // Example: with cell measurement off and a header 20 wide, the best width is max(20, 32) + 8 =
    // 40, raised to 64.
    return std::max(GetBestColumnWidth(column, nullptr, itsMeasureCellsOnBind), kMinimumBindWidth);
}

void WMeasurementsSessionTable::RestoreSort(const std::vector<XColumnPair>& oldColumns, bool sorted, bool ascending,
                                            SInt32 oldSortColumnIndex) {
    Check(oldSortColumnIndex != -1, "oldSortColumnIndex != -1", __LINE__);
    Check(oldSortColumnIndex < SInt32(oldColumns.size()), "oldSortColumnIndex < SInt32(oldColumnRemapTable.size())",
          __LINE__);
    // Even after a report, an out-of-range index or an unsorted state just leaves the table
    // unsorted.
    if (!sorted || oldSortColumnIndex < 0 || oldSortColumnIndex >= SInt32(oldColumns.size())) return;
    const XColumnPair& old = oldColumns[static_cast<size_t>(oldSortColumnIndex)];
    for (size_t c = 0; c < itsColumnRemapTable.size(); ++c) {
        const XColumnPair& pair = itsColumnRemapTable[c];
        // The old sort column is found again by strategy and channel name only; if no column
        // matches, the table stays unsorted as Empty left it.
        if (pair.itsStrategy == old.itsStrategy && pair.itsChannelName == old.itsChannelName) {
            SortByColumn(static_cast<SInt32>(c), ascending);
            return;
        }
    }
}

std::vector<SInt32> WMeasurementsSessionTable::ArrangeColumns(std::vector<XColumnPair>& columns) {
    // The default keeps the model order and asks for the best width of every column.
    return std::vector<SInt32>(columns.size(), -1);
}

std::vector<XColumnPair> WMeasurementsSessionTable::GetChoosableColumns() {
    if (itsSessionID == 0) return {};
    auto session = OpenSession();
    XSessionColumnModel model(*session, itsSessionID, XMeasurementDisplayStrategyManager::GetManager());
    // Sets itsKeepHiddenColumns for the BuildColumns call so RemoveHiddenColumns returns
    // everything; the destructor clears it even if BuildColumns throws. The table's own columns
    // are not touched.
    struct StKeepHidden {
        bool& itsFlag;
        explicit StKeepHidden(bool& flag) : itsFlag(flag) { itsFlag = true; }
        ~StKeepHidden() { itsFlag = false; }
    } keep(itsKeepHiddenColumns);
    return BuildColumns(*session, model);
}

std::vector<XColumnPair> WMeasurementsSessionTable::RemoveHiddenColumns(const std::vector<XColumnPair>& columns) const {
    if (itsKeepHiddenColumns) return columns;
    XSamplePrefsSaver prefs(itsSessionID);
    std::vector<XColumnPair> shown;
    for (const XColumnPair& column : columns) {
        // A column is hidden only when the session's preference byte under its display name is 0;
        // a missing entry reads as 1 (shown). A column without a strategy is never hidden, and all
        // channels' columns of one strategy share the same entry.
        bool hidden = column.itsStrategy &&
                      prefs.Read8Defaulted(kHideShowColumnsSection, column.itsStrategy->GetDisplayName(), 1) == 0;
        if (!hidden) shown.push_back(column);
    }
    return shown;
}

XDBGetSample<XDataMeasurementSession> WMeasurementsSessionTable::OpenSession() const {
    // After the report the sample is still opened with the ID as it stands.
    if (itsSessionID == 0) CorvaneInternalError("sessionID", kFile, __LINE__);
    return XDBGetSample<XDataMeasurementSession>(itsSessionID);
}

// --- Rows, columns and cells -------------------------------------------------

UInt32 WMeasurementsSessionTable::GetObjectIndex(SInt32 index) const {
    Check(index >= 0, "index >= 0", __LINE__);
    Check(index < SInt32(itsRowMap.size()), "index < SInt32( rowMap.size() )", __LINE__);
    // UINT32_MAX is never below a session's row count, so GetRowObject turns an out-of-range row
    // into null.
    if (index < 0 || index >= SInt32(itsRowMap.size())) return UINT32_MAX;
    return itsRowMap[static_cast<size_t>(index)];
}

SInt32 WMeasurementsSessionTable::GetDisplayRow(UInt32 objectIndex) const {
    // Linear search; with an object shown twice the first row is returned.
    auto found = std::find(itsRowMap.begin(), itsRowMap.end(), objectIndex);
    return found == itsRowMap.end() ? -1 : static_cast<SInt32>(found - itsRowMap.begin());
}

const XColumnPair& WMeasurementsSessionTable::GetColumn(SInt32 index) const {
    // Static so the reference returned for a bad index stays valid for callers.
    static const XColumnPair kNone;
    Check(index >= 0, "index >= 0", __LINE__);
    Check(index < SInt32(itsColumnRemapTable.size()), "index < SInt32( columnRemapTable.size() )", __LINE__);
    if (index < 0 || index >= SInt32(itsColumnRemapTable.size())) return kNone;
    return itsColumnRemapTable[static_cast<size_t>(index)];
}

const XMeasurementObject* WMeasurementsSessionTable::GetRowObject(const XDataMeasurementSession& session,
                                                                  SInt32 row) const {
    UInt32 index = GetObjectIndex(row);
    // Also rejects row-map entries beyond the session's current row count.
    if (index >= session.GetRowCount()) return nullptr;
    return session.GetRow(index);
}

WHeaderTableWnd::HeaderText WMeasurementsSessionTable::GetHeaderText(SInt32 col) const {
    Check(col < SInt32(itsColumnRemapTable.size()), "col < SInt32( columnRemapTable.size() )", __LINE__);
    // The Check above tests only the upper bound; negative columns are caught here.
    if (col < 0 || col >= SInt32(itsColumnRemapTable.size())) return {};
    const XColumnPair& pair = itsColumnRemapTable[static_cast<size_t>(col)];
    HeaderText text;
    // The channel line appears only for sessions of more than one channel; a column without a
    // strategy is headed "Name".
    if (itsChannelCount > 1) text.itsFirstLine = pair.itsChannelName;
    text.itsSecondLine = pair.itsStrategy ? pair.itsStrategy->GetDisplayName() : XString("Name");
    return text;
}

XString WMeasurementsSessionTable::GetColumnHeading(SInt32 column) const {
    HeaderText text = GetHeaderText(column);
    // Example: display name "Mean" over channel "DAPI" gives "Mean [DAPI]"; a one-channel session
    // gives "Mean".
    if (text.itsFirstLine.empty()) return text.itsSecondLine;
    return XString(text.itsSecondLine + " [" + text.itsFirstLine + "]");
}

XString WMeasurementsSessionTable::GetColumnKey(SInt32 column) const {
    const XColumnPair& pair = GetColumn(column);
    if (!pair.itsStrategy) return GetColumnHeading(column);
    // Unlike the heading, the key uses the measurement name and adds the channel whenever the pair
    // has one, even in a one-channel session.
    XString key = pair.itsStrategy->GetMeasurementName();
    if (!pair.itsChannelName.empty()) key += " [" + pair.itsChannelName + "]";
    return key;
}

XString WMeasurementsSessionTable::GetCellText(const XDataMeasurementSession& session, SInt32 row,
                                               SInt32 column) const {
    const XColumnPair& pair = GetColumn(column);
    const XMeasurementObject* object = GetRowObject(session, row);
    // Missing objects and strategy-less columns read as empty text here, NaN in GetCellValue and
    // empty export text.
    if (!object || !pair.itsStrategy) return XString();
    return pair.itsStrategy->GetCellText(*object, pair);
}

double WMeasurementsSessionTable::GetCellValue(const XDataMeasurementSession& session, SInt32 row,
                                               SInt32 column) const {
    const XColumnPair& pair = GetColumn(column);
    const XMeasurementObject* object = GetRowObject(session, row);
    if (!object || !pair.itsStrategy) return std::nan("");
    return pair.itsStrategy->GetCellValue(*object, pair);
}

XString WMeasurementsSessionTable::GetExportCellText(const XDataMeasurementSession& session, SInt32 row,
                                                     SInt32 column) const {
    const XColumnPair& pair = GetColumn(column);
    const XMeasurementObject* object = GetRowObject(session, row);
    if (!object || !pair.itsStrategy) return XString();
    return pair.itsStrategy->GetExportText(*object, pair);
}

bool WMeasurementsSessionTable::IsColumnNumeric(SInt32 column) const {
    const XColumnPair& pair = GetColumn(column);
    return pair.itsStrategy && pair.itsStrategy->IsNumeric();
}

bool WMeasurementsSessionTable::IsColumnExportable(SInt32 column) const {
    const XColumnPair& pair = GetColumn(column);
    // Columns without a strategy are always exported.
    return !pair.itsStrategy || pair.itsStrategy->IsExportable();
}

// --- Selection -----------------------------------------------------------------

void WMeasurementsSessionTable::SelectionChanged() {
    // The list is rebuilt before the hook so overrides see the new selection.
    RebuildSelectedObjects();
    SelectedObjectsChanged();
}

void WMeasurementsSessionTable::RebuildSelectedObjects() {
    itsSelectedObjects.clear();
    for (SInt32 row : GetSelector().GetSelectedRows())
        if (row < SInt32(itsRowMap.size())) itsSelectedObjects.push_back(itsRowMap[static_cast<size_t>(row)]);
}

void WMeasurementsSessionTable::SelectObjects(const std::vector<UInt32>& objectIndices) {
    std::vector<bool> wanted(itsRowMap.size(), false);
    std::map<UInt32, size_t> rowOf;
    // emplace keeps the first row of an object that appears twice, so only that row is selected.
    for (size_t r = 0; r < itsRowMap.size(); ++r) rowOf.emplace(itsRowMap[r], r);
    for (UInt32 index : objectIndices) {
        auto found = rowOf.find(index);
        if (found != rowOf.end()) wanted[found->second] = true;
    }
    WTableMultiRowColumnSelector::Snapshot snapshot{GetRowCount(), GetColumnCount(), {}};
    // Row-major, every column of a wanted row set. Example: 3 rows, 2 columns, object shown in row
    // 1: cells 2 and 3 are true.
    snapshot.itsCells.resize(static_cast<size_t>(GetRowCount()) * static_cast<size_t>(GetColumnCount()));
    for (SInt32 r = 0; r < GetRowCount(); ++r)
        for (SInt32 c = 0; c < GetColumnCount(); ++c)
            snapshot.itsCells[static_cast<size_t>(r) * GetColumnCount() + c] = wanted[static_cast<size_t>(r)];
    GetSelector().SetSelection(snapshot);
}

// --- Sorting -------------------------------------------------------------------

void WMeasurementsSessionTable::SetSortState(bool sorted, bool ascending, SInt32 column) {
    itsSorted = sorted;
    itsAscending = ascending;
    itsSortColumn = column;
}

template <class Key>
void WMeasurementsSessionTable::ReorderRows(std::vector<Key> keys, bool ascending) {
    // Captured before the row map changes, since the selector's rows refer to the old order.
    std::vector<UInt32> remembered = itsSelectedObjects;
    std::vector<size_t> order(itsRowMap.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts positions, not the row map, so keys[a] stays aligned with the old row a; swapping the
    // operands for descending keeps ties in their old order. Example: keys {2, 1, 2} give order
    // {1, 0, 2} ascending and {0, 2, 1} descending.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    else
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[b] < keys[a]; });
    std::vector<UInt32> sorted(itsRowMap.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = itsRowMap[order[i]];
    itsRowMap = std::move(sorted);

    // Each remembered object index selects one row again.
    std::map<UInt32, size_t> pending;
    // Counted per object so an object selected in two rows is reselected in two rows, the first
    // two it now occupies.
    for (UInt32 index : remembered) ++pending[index];
    {
        // The selector stays locked while it is cleared and reselected row by row; the
        // selected-object list is then rebuilt once below.
        WTableSelectorChangedLock lock(GetSelector());
        GetSelector().UnselectAllCells();
        for (size_t r = 0; r < itsRowMap.size(); ++r) {
            auto found = pending.find(itsRowMap[r]);
            if (found == pending.end() || found->second == 0) continue;
            --found->second;
            GetSelector().SelectRow(static_cast<SInt32>(r));
        }
    }
    RebuildSelectedObjects();
    Invalidate();
}

// The two key types SortByColumn uses, instantiated here because the template is defined in this
// file.
template void WMeasurementsSessionTable::ReorderRows<double>(std::vector<double>, bool);
template void WMeasurementsSessionTable::ReorderRows<XString>(std::vector<XString>, bool);

void WMeasurementsSessionTable::HeaderClicked(SInt32 column) {
    if (column < 0 || column >= GetColumnCount() || itsSessionID == 0) return;
    // Ascending unless this column is already sorted ascending. Example: ascending on column 2,
    // clicking 2 sorts descending, clicking it again ascending, clicking 3 ascending.
    const bool ascending = !(itsSorted && itsSortColumn == column && itsAscending);
    SortByColumn(column, ascending);
}

void WMeasurementsSessionTable::SortByColumn(SInt32 column, bool ascending) {
    const XMeasurementDisplayStrategy* strategy = GetColumn(column).itsStrategy;
    // A column without a strategy cannot be sorted and the sort state stays as it was.
    if (!strategy) return;
    auto session = OpenSession();
    const XColumnPair& pair = GetColumn(column);
    size_t count = itsRowMap.size();
    if (strategy->IsNumeric()) {
        std::vector<double> keys(count, 0.0);
        for (size_t r = 0; r < count; ++r) {
            const XMeasurementObject* object = GetRowObject(*session, static_cast<SInt32>(r));
            double value = object ? strategy->GetCellValue(*object, pair) : 0.0;
            // NaN would break the strict ordering stable_sort needs, so NaN values and missing
            // objects sort as 0.0.
            keys[r] = std::isnan(value) ? 0.0 : value;
        }
        ReorderRows(std::move(keys), ascending);
    } else {
        std::vector<XString> keys(count);
        for (size_t r = 0; r < count; ++r) {
            const XMeasurementObject* object = GetRowObject(*session, static_cast<SInt32>(r));
            // Missing objects keep an empty text key.
            if (object) keys[r] = strategy->GetCellText(*object, pair);
        }
        ReorderRows(std::move(keys), ascending);
    }
    SetSortState(true, ascending, column);
}

void WMeasurementsSessionTable::ColumnMoved(SInt32 from, SInt32 to) {
    if (from < 0 || to < 0 || from >= SInt32(itsColumnRemapTable.size()) || to >= SInt32(itsColumnRemapTable.size()))
        return;
    XColumnPair moved = itsColumnRemapTable[static_cast<size_t>(from)];
    itsColumnRemapTable.erase(itsColumnRemapTable.begin() + from);
    itsColumnRemapTable.insert(itsColumnRemapTable.begin() + to, moved);
    // Keeps the sort column on the same data. Example: sorted on 3, moving 1 to 4 gives
    // [0,2,3,4,1], so the sort column becomes 2; moving 4 to 1 gives [0,4,1,2,3], so it becomes 4.
    if (itsSortColumn == from) {
        itsSortColumn = to;
    } else if (itsSortColumn >= 0) {
        if (from < itsSortColumn && to >= itsSortColumn) --itsSortColumn;
        else if (from > itsSortColumn && to <= itsSortColumn) ++itsSortColumn;
    }
}

// --- Widths ------------------------------------------------------------------

bool WMeasurementsSessionTable::ShouldMeasureCells(SInt32 column) const {
    // Only strategy columns have cells worth measuring; the name-only column is sized by its
    // header.
    return GetColumn(column).itsStrategy != nullptr;
}

SInt32 WMeasurementsSessionTable::MeasureCell(const XDataMeasurementSession& session, SInt32 row, SInt32 column,
                                              const XTextMetrics& metrics) const {
    const XColumnPair& pair = GetColumn(column);
    const XMeasurementObject* object = GetRowObject(session, row);
    if (!object || !pair.itsStrategy) return 0;
    return pair.itsStrategy->GetCellExtent(*object, pair, metrics).itsWidth;
}

SInt32 WMeasurementsSessionTable::GetBestColumnWidth(SInt32 column, const XTextMetrics* metrics, bool measureCells) {
    SInt32 width = MeasureHeaderText(column);
    if (measureCells && itsSessionID != 0 && ShouldMeasureCells(column)) {
        const XTextMetrics& cellMetrics = metrics ? *metrics : GetCellMetrics();
        auto session = OpenSession();
        // One progress step per row of the whole row map.
        XProgress progress(static_cast<UInt32>(itsRowMap.size()), 3, 2000, false);
        progress.SetMessage("Finding best column width...");
        for (SInt32 row = 0; row < SInt32(itsRowMap.size()); ++row) {
            width = std::max(width, MeasureCell(*session, row, column, cellMetrics));
            progress.Increment();
        }
    }
    // Example: widest cell 100 gives 108; a header of 10 with no cells measured gives 40.
    return std::max(width, 32) + 8;
}

void WMeasurementsSessionTable::AutosizeColumns() {
    StDeferTableAdjustment defer(*this);
    // Measures every cell even when binding was set not to.
    for (SInt32 c = 0; c < GetColumnCount(); ++c) SetColumnWidth(c, GetBestColumnWidth(c, nullptr, true));
    Invalidate();
}

// --- Export ------------------------------------------------------------------

XString WMeasurementsSessionTable::EscapeCell(const XString& text, const XString& quote, const XString& separator) {
    bool tabSeparated = separator == "\t";
    XString cleaned;
    cleaned.reserve(text.size());
    for (char ch : text) {
        bool lineBreak = ch == '\r' || ch == '\n';
        // Without quotes, line breaks and any character of the separator become blanks; with
        // quotes, only a tab-separated export blanks tabs and line breaks, and anything else stays
        // inside the quotes.
        bool blank = quote.empty() ? lineBreak || separator.find(ch) != XString::npos
                                   : tabSeparated && (lineBreak || ch == '\t');
        cleaned += blank ? ' ' : ch;
    }
    if (quote.empty() || cleaned.find(quote) == XString::npos) return cleaned;
    XString doubled;
    // Each occurrence of the quote, of any length, is written twice. Example: quote `"` and text
    // `a"b` give `a""b`.
    for (size_t start = 0;;) {
        size_t found = cleaned.find(quote, start);
        if (found == XString::npos) {
            doubled.append(cleaned, start, XString::npos);
            return doubled;
        }
        doubled.append(cleaned, start, found - start);
        doubled += quote;
        doubled += quote;
        start = found + quote.size();
    }
}

void WMeasurementsSessionTable::Export(XStream& stream, bool header, const XString& quote, const XString& separator) {
    std::vector<SInt32> rows = GetSelector().GetSelectedRows();
    // Selected rows in the selector's order; with none selected, every row from 0 upwards.
    if (rows.empty()) {
        rows.resize(itsRowMap.size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    SInt32 columnCount = GetColumnCount();
    std::vector<bool> exportable(static_cast<size_t>(columnCount));
    size_t exportableCount = 0;
    for (SInt32 c = 0; c < columnCount; ++c) {
        // Non-exportable columns are left out of the header and every row alike.
        exportable[static_cast<size_t>(c)] = IsColumnExportable(c);
        exportableCount += exportable[static_cast<size_t>(c)];
    }

    // The characters EscapeCell may change: a cell without any is written as it is.
    std::array<bool, 256> special{};
    special['\r'] = special['\n'] = special['\t'] = true;
    // A superset of what EscapeCell can change (quote characters when quoted, else separator
    // characters), so skipping it for a cell without any of them gives the same text.
    for (char ch : quote.empty() ? separator : quote) special[static_cast<unsigned char>(ch)] = true;
    XString line;
    auto writeLine = [&](auto&& cellText) {
        line.clear();
        bool first = true;
        for (SInt32 c = 0; c < columnCount; ++c) {
            if (!exportable[static_cast<size_t>(c)]) continue;
            if (!first) line += separator;
            first = false;
            const XString text = cellText(c);
            // Every cell is wrapped, empty ones included.
            line += quote;
            if (std::none_of(text.begin(), text.end(), [&](char ch) { return special[static_cast<unsigned char>(ch)]; }))
                line += text;
            else
                line += EscapeCell(text, quote, separator);
            line += quote;
        }
        line += "\r\n";
        stream.WriteBuffer8(line.data(), line.size());
    };

    if (header)
        writeLine([&](SInt32 c) {
            return itsExportHeadings == ExportHeadings::kKeys ? GetColumnKey(c) : GetColumnHeading(c);
        });
    // The header line is written even with no rows; the session is opened only when there are
    // cells to write.
    if (rows.empty() || columnCount == 0) return;
    auto session = OpenSession();
    // The total counts cells, and each row advances it by its exportable column count.
    XProgress progress(static_cast<UInt32>(rows.size() * exportableCount), 3, 2000, false);
    for (SInt32 row : rows) {
        writeLine([&](SInt32 c) { return GetExportCellText(*session, row, c); });
        progress.Increment(static_cast<UInt32>(exportableCount));
    }
}

XString WMeasurementsSessionTable::GetClipboardText() {
    XProgress progress(1, 3, 2000, false);
    XMemoryStream stream;
    // Headings follow the SetExportHeadings choice here as well.
    Export(stream, true, "\"", "\t");
    progress.Increment();
    const std::vector<UInt8>& bytes = stream.GetBuffer();
    return XString(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// --- Drawing -----------------------------------------------------------------

void WMeasurementsSessionTable::Draw(XDrawContext& dc, const XRect& area) {
    if (itsSessionID == 0) {
        XString message;
        // The built-in text is used when the string resource cannot be loaded; the message fills
        // one line at the top of the area.
        if (!message.LoadStringA(11790)) message = "There are no measurements to display.";
        dc.SetFont(XDrawContext::Font::kMessage);
        dc.SetTextColour(dc.GetSystemColour(XDrawContext::SystemColour::kWindowText));
        XRect top{area.itsLeft, 0, area.itsRight, dc.GetMetrics().GetLineHeight()};
        dc.DrawText(message, top, XDrawContext::kTextCentre | XDrawContext::kTextSingleLine |
                                      XDrawContext::kTextNoPrefix);
        return;
    }
    auto session = OpenSession();
    // DrawCell uses this pointer; it is valid only while the base Draw runs and `session` holds
    // the sample open, and it is cleared on both paths.
    itsDrawingSession = session.Get();
    try {
        WHeaderTableWnd::Draw(dc, area);
    } catch (...) {
        itsDrawingSession = nullptr;
        throw;
    }
    itsDrawingSession = nullptr;
}

void WMeasurementsSessionTable::DrawCell(XDrawContext& dc, SInt32 row, SInt32 column, const XRect& rect) {
    bool selected = GetSelector().IsCellSelected(row, column);
    using Colour = XDrawContext::SystemColour;
    // Background and text colour are set before the session test, so a cell drawn outside Draw
    // still gets its background but no content.
    dc.FillRect(rect, dc.GetSystemColour(selected ? Colour::kHighlight : Colour::kWindow));
    dc.SetTextColour(dc.GetSystemColour(selected ? Colour::kHighlightText : Colour::kWindowText));
    XRect textRect = rect.Inset(4, 4, 3, 4);
    if (!itsDrawingSession) return;
    try {
        DrawCellContent(*itsDrawingSession, dc, row, column, textRect);
    } catch (const XException&) {
        dc.DrawText("Error", textRect, XDrawContext::kTextCentre | XDrawContext::kTextVCentre |
                                           XDrawContext::kTextSingleLine | XDrawContext::kTextNoPrefix);
    }
}

void WMeasurementsSessionTable::DrawCellContent(const XDataMeasurementSession& session, XDrawContext& dc, SInt32 row,
                                                SInt32 column, const XRect& textRect) {
    const XColumnPair& pair = GetColumn(column);
    const XMeasurementObject* object = GetRowObject(session, row);
    // Missing objects and strategy-less columns draw nothing beyond the background.
    if (!object || !pair.itsStrategy) return;
    pair.itsStrategy->DrawCell(*object, pair, dc, textRect);
}
