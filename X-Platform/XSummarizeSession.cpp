/*
 * Computes a session's summary table. For each column pair it finds the minimum, maximum, mean,
 * sum, variance, standard deviation and count of the non-NaN cell values; each one stays NaN when
 * the column's strategy does not offer it. SummarizeSession gathers the values of every
 * summarizable column in one pass over the rows, then summarizes column by column. SummarizeColumn
 * does the same for a single column, and the ID overload loads the session first.
 */
#include "XSummarizeSession.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XMeasurementDisplayStrategy.h"
#include "XProgress.h"

static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

namespace {
// The statistics of one column's values (those not NaN, in row order).
std::vector<double> SummarizeValues(const XMeasurementDisplayStrategy& strategy, const std::vector<double>& values) {
    // A column with no usable values gets every statistic as NaN.
    if (values.empty()) return std::vector<double>(kSummaryStatisticCount, kNaN);

    double sum = 0;
    for (double x : values) sum += x;
    double count = static_cast<double>(values.size());
    double mean = sum / count;
    double squares = 0;
    for (double x : values) squares += (x - mean) * (x - mean);
    // This is the population variance, divided by the count: values 1, 2, 3 give sum 6, mean 2,
    // squares 2, variance 2/3 and S.D. about 0.816.
    double variance = squares / count;
    auto [low, high] = std::minmax_element(values.begin(), values.end());

    bool minMax = strategy.HasMinMax(), hasMean = strategy.HasMean(), hasSum = strategy.HasSum(),
         hasVariance = strategy.HasVariance();
    // The order must match the names set in SummarizeSession; the count is shown only when the sum
    // is.
    return {minMax ? *low : kNaN,
            minMax ? *high : kNaN,
            hasMean ? mean : kNaN,
            hasSum ? sum : kNaN,
            hasVariance ? variance : kNaN,
            hasVariance ? std::sqrt(variance) : kNaN,
            hasSum ? count : kNaN};
}
}  // namespace

std::vector<double> SummarizeColumn(const XDataMeasurementSession& session, const XColumnPair& column) {
    std::vector<double> values;
    values.reserve(session.GetRowCount());
    for (size_t row = 0; row < session.GetRowCount(); ++row) {
        const XMeasurementObject* object = session.GetRow(row);
        if (!object) continue;
        // The column's strategy must not be null here, whereas SummarizeSession checks it.
        double value = column.itsStrategy->GetCellValue(*object, column);
        // NaN cells are left out of every statistic; infinite ones are kept.
        if (!std::isnan(value)) values.push_back(value);
    }
    return SummarizeValues(*column.itsStrategy, values);
}

void SummarizeSession(const XDataMeasurementSession& session, std::vector<XColumnPair>& columns,
                      std::vector<std::vector<double>>& rows, std::vector<XString>& names) {
    names = {"Min", "Max", "Mean", "Sum", "Variance", "S.D.", "Count"};
    rows.clear();
    XProgress progress(static_cast<UInt32>(columns.size()), 3, 2000, false);
    progress.SetMessage("Summarizing measurements...");
    // The values are gathered row by row, each object visited once for every
    // column (column by column would walk all objects once per column).
    std::vector<size_t> summarizable;
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].itsStrategy && columns[c].itsStrategy->CanSummarize()) summarizable.push_back(c);
    std::vector<std::vector<double>> values(columns.size());
    for (size_t c : summarizable) values[c].reserve(session.GetRowCount());
    for (size_t row = 0; row < session.GetRowCount(); ++row) {
        const XMeasurementObject* object = session.GetRow(row);
        if (!object) continue;
        for (size_t c : summarizable) {
            const double value = columns[c].itsStrategy->GetCellValue(*object, columns[c]);
            if (!std::isnan(value)) values[c].push_back(value);
        }
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        const XColumnPair& column = columns[c];
        // Columns that cannot be summarized get an empty row, so rows stays index-aligned with
        // columns.
        if (!column.itsStrategy || !column.itsStrategy->CanSummarize())
            rows.emplace_back();
        else
            rows.push_back(SummarizeValues(*column.itsStrategy, values[c]));
        // Progress advances only here, once per column; the gathering pass above reports none.
        progress.Increment();
    }
}

void SummarizeSession(UInt32 sessionID, std::vector<XColumnPair>& columns, std::vector<std::vector<double>>& rows,
                      std::vector<XString>& names) {
    XDBGetSample<XDataMeasurementSession> session(sessionID);
    SummarizeSession(*session, columns, rows, names);
}
