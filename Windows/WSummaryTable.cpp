/*
 * Implements the summary table. Column 0 is a strategy-less pair that shows statistic names, the
 * other columns are the session's summarisable columns, and each row's object index is a statistic
 * number. ColumnsRebuilt fills a cache with one vector of values per column plus the statistic
 * names, and every cell, sort and drawing step then reads that cache by display column and by
 * GetObjectIndex(row). A null strategy is the test for the name column throughout, and missing
 * values are NaN.
 */
#include "WSummaryTable.h"

#include <cmath>

#include "XMeasurementDisplayStrategy.h"
#include "XSessionColumnModel.h"
#include "XSummarizeSession.h"

std::vector<XColumnPair> WSummaryTable::BuildColumns(const XDataMeasurementSession&, const XSessionColumnModel& model) {
    std::vector<XColumnPair> columns{XColumnPair{}};  // the statistic names
    for (const XColumnPair& pair : model.GetColumns())
        if (pair.itsStrategy && pair.itsStrategy->CanSummarize()) columns.push_back(pair);
    return RemoveHiddenColumns(columns);
}

std::vector<UInt32> WSummaryTable::BuildRows(const XDataMeasurementSession&, const XSessionColumnModel&) {
    std::vector<UInt32> rows;
    // Row r starts out standing for statistic r, from 0 to kSummaryStatisticCount - 1.
    for (UInt32 i = 0; i < kSummaryStatisticCount; ++i) rows.push_back(i);
    return rows;
}

void WSummaryTable::ColumnsRebuilt(const XDataMeasurementSession& session) {
    // GetStatistic indexes the results by display column, so they are computed over the remapped
    // column list.
    std::vector<XColumnPair> columns = GetColumnRemapTable();
    SummarizeSession(session, columns, itsStatistics, itsStatisticNames);
}

void WSummaryTable::ColumnMoved(SInt32 from, SInt32 to) {
    WMeasurementsSessionTable::ColumnMoved(from, to);
    // The base class moves the column first, and the cached vectors are then moved in the same way
    // so each column keeps its own values. Indices outside the cache leave it unchanged. For
    // example, moving 1 to 3 over [N,A,B,C] gives [N,B,C,A].
    if (from < 0 || to < 0 || from >= SInt32(itsStatistics.size()) || to >= SInt32(itsStatistics.size())) return;
    std::vector<double> moved = std::move(itsStatistics[static_cast<size_t>(from)]);
    itsStatistics.erase(itsStatistics.begin() + from);
    itsStatistics.insert(itsStatistics.begin() + to, std::move(moved));
}

const XString& WSummaryTable::GetStatisticName(SInt32 row) const {
    UInt32 statistic = GetObjectIndex(row);
    // Names are empty until ColumnsRebuilt runs. An index without a name returns the shared empty
    // string, so the returned reference stays valid.
    if (statistic >= itsStatisticNames.size()) return kEmptyString;
    return itsStatisticNames[statistic];
}

double WSummaryTable::GetStatistic(SInt32 column, UInt32 statistic) const {
    // Both a bad column and a statistic index beyond the column's vector give NaN.
    if (column < 0 || column >= SInt32(itsStatistics.size())) return std::nan("");
    const std::vector<double>& values = itsStatistics[static_cast<size_t>(column)];
    return statistic < values.size() ? values[statistic] : std::nan("");
}

XString WSummaryTable::GetCellText(const XDataMeasurementSession&, SInt32 row, SInt32 column) const {
    const XColumnPair& pair = GetColumn(column);
    // The name column shows the statistic name; the other columns format the cached number.
    if (!pair.itsStrategy) return GetStatisticName(row);
    return pair.itsStrategy->FormatValue(GetStatistic(column, GetObjectIndex(row)));
}

XString WSummaryTable::GetExportCellText(const XDataMeasurementSession&, SInt32 row, SInt32 column) const {
    const XColumnPair& pair = GetColumn(column);
    if (!pair.itsStrategy) return GetStatisticName(row);
    return pair.itsStrategy->FormatExportValue(GetStatistic(column, GetObjectIndex(row)));
}

double WSummaryTable::GetCellValue(const XDataMeasurementSession&, SInt32 row, SInt32 column) const {
    // The name column has no numeric value.
    if (!GetColumn(column).itsStrategy) return std::nan("");
    return GetStatistic(column, GetObjectIndex(row));
}

bool WSummaryTable::IsColumnNumeric(SInt32 column) const {
    return GetColumn(column).itsStrategy != nullptr;
}

void WSummaryTable::SortByColumn(SInt32 column, bool ascending) {
    size_t count = GetRowMap().size();
    if (!GetColumn(column).itsStrategy) {
        // Sorting by the name column orders the rows by their statistic name text.
        std::vector<XString> keys(count);
        for (size_t r = 0; r < count; ++r) keys[r] = GetStatisticName(static_cast<SInt32>(r));
        ReorderRows(std::move(keys), ascending);
    } else {
        std::vector<double> keys(count);
        for (size_t r = 0; r < count; ++r) {
            double value = GetStatistic(column, GetObjectIndex(static_cast<SInt32>(r)));
            // NaN is treated as 0.0, so keys [3, NaN, -1] are ordered as if they were [3, 0, -1].
            keys[r] = std::isnan(value) ? 0.0 : value;
        }
        ReorderRows(std::move(keys), ascending);
    }
    // Records this column and direction as the current sort.
    SetSortState(true, ascending, column);
}

SInt32 WSummaryTable::MeasureCell(const XDataMeasurementSession& session, SInt32 row, SInt32 column,
                                  const XTextMetrics& metrics) const {
    // Measures the width of the text exactly as GetCellText formats it.
    return metrics.GetTextExtent(GetCellText(session, row, column)).itsWidth;
}

void WSummaryTable::DrawCellContent(const XDataMeasurementSession& session, XDrawContext& dc, SInt32 row,
                                    SInt32 column, const XRect& textRect) {
    // Right alignment is the default. The NaN test uses the same statistic lookup as GetCellText.
    UInt32 alignment = XDrawContext::kTextRight;
    if (!GetColumn(column).itsStrategy)
        alignment = XDrawContext::kTextLeft;
    else if (std::isnan(GetStatistic(column, GetObjectIndex(row))))
        alignment = XDrawContext::kTextCentre;
    dc.DrawText(GetCellText(session, row, column), textRect,
                alignment | XDrawContext::kTextVCentre | XDrawContext::kTextSingleLine | XDrawContext::kTextNoPrefix |
                    XDrawContext::kTextEndEllipsis);
}
