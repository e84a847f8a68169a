#include "XSummarizeSession.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XMeasurementDisplayStrategy.h"
#include "XProgress.h"

static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> SummarizeColumn(const XDataMeasurementSession& session, const XColumnPair& column) {
    const XMeasurementDisplayStrategy& strategy = *column.itsStrategy;
    std::vector<double> values;
    values.reserve(session.GetRowCount());
    for (size_t row = 0; row < session.GetRowCount(); ++row) {
        const XMeasurementObject* object = session.GetRow(row);
        if (!object) continue;
        double value = strategy.GetCellValue(*object, column);
        if (!std::isnan(value)) values.push_back(value);
    }
    if (values.empty()) return std::vector<double>(kSummaryStatisticCount, kNaN);

    double sum = 0;
    for (double x : values) sum += x;
    double count = static_cast<double>(values.size());
    double mean = sum / count;
    double squares = 0;
    for (double x : values) squares += (x - mean) * (x - mean);
    double variance = squares / count;
    auto [low, high] = std::minmax_element(values.begin(), values.end());

    bool minMax = strategy.HasMinMax(), hasMean = strategy.HasMean(), hasSum = strategy.HasSum(),
         hasVariance = strategy.HasVariance();
    return {minMax ? *low : kNaN,
            minMax ? *high : kNaN,
            hasMean ? mean : kNaN,
            hasSum ? sum : kNaN,
            hasVariance ? variance : kNaN,
            hasVariance ? std::sqrt(variance) : kNaN,
            hasSum ? count : kNaN};
}

void SummarizeSession(const XDataMeasurementSession& session, std::vector<XColumnPair>& columns,
                      std::vector<std::vector<double>>& rows, std::vector<XString>& names) {
    names = {"Min", "Max", "Mean", "Sum", "Variance", "S.D.", "Count"};
    rows.clear();
    XProgress progress(static_cast<UInt32>(columns.size()), 3, 2000, false);
    progress.SetMessage("Summarizing measurements...");
    std::vector<XColumnPair> summarised;
    summarised.reserve(columns.size());
    for (const XColumnPair& column : columns) {
        if (!column.itsStrategy || !column.itsStrategy->CanSummarize())
            rows.emplace_back();
        else
            rows.push_back(SummarizeColumn(session, column));
        summarised.push_back(column);
        progress.Increment();
    }
    columns = std::move(summarised);
}

void SummarizeSession(UInt32 sessionID, std::vector<XColumnPair>& columns, std::vector<std::vector<double>>& rows,
                      std::vector<XString>& names) {
    XDBGetSample<XDataMeasurementSession> session(sessionID);
    SummarizeSession(*session, columns, rows, names);
}
