#pragma once
// The summary table: a "Name" column with the seven statistic names, then
// every summarisable column of the session with its statistics (hidden
// columns left out). Its rows are the statistics.
#include "WMeasurementsSessionTable.h"

class WSummaryTable : public WMeasurementsSessionTable {
public:
    WSummaryTable() = default;

    XString GetCellText(const XDataMeasurementSession& session, SInt32 row, SInt32 column) const override;
    double GetCellValue(const XDataMeasurementSession& session, SInt32 row, SInt32 column) const override;
    XString GetExportCellText(const XDataMeasurementSession& session, SInt32 row, SInt32 column) const override;
    bool IsColumnNumeric(SInt32 column) const override;
    // The statistic name of a display row.
    const XString& GetStatisticName(SInt32 row) const;
    // The value of a statistic (0 to 6) in a column; NaN where the column has none.
    double GetStatistic(SInt32 column, UInt32 statistic) const;

    // By a statistic column: the rows by its values (NaN as 0.0); by the
    // "Name" column: by statistic name.
    void SortByColumn(SInt32 column, bool ascending) override;

protected:
    std::vector<XColumnPair> BuildColumns(const XDataMeasurementSession& session,
                                          const XSessionColumnModel& model) override;
    std::vector<UInt32> BuildRows(const XDataMeasurementSession& session, const XSessionColumnModel& model) override;
    void ColumnsRebuilt(const XDataMeasurementSession& session) override;
    void ColumnMoved(SInt32 from, SInt32 to) override;
    bool ShouldMeasureCells(SInt32 column) const override { return true; }
    SInt32 MeasureCell(const XDataMeasurementSession& session, SInt32 row, SInt32 column,
                       const XTextMetrics& metrics) const override;
    // Left in the "Name" column, centred for NaN, right for numbers.
    void DrawCellContent(const XDataMeasurementSession& session, XDrawContext& dc, SInt32 row, SInt32 column,
                         const XRect& textRect) override;

private:
    std::vector<std::vector<double>> itsStatistics;  // per column: seven values, or none
    std::vector<XString> itsStatisticNames;
};
