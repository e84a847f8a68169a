#pragma once
// Summary statistics of a session's columns: "Min", "Max", "Mean", "Sum",
// "Variance" (population), "S.D." and "Count" over every object's value,
// NaN values left out. Each statistic is offered only where the column's
// display strategy allows it (NaN otherwise); "Count" follows "Sum".
#include <vector>

#include "XColumnPair.h"
#include "XString.h"

class XDataMeasurementSession;

inline constexpr size_t kSummaryStatisticCount = 7;

// Summarises each column of `columns` in order: `rows` gets one entry per
// column, seven values, or none for a column without a strategy or one that
// cannot be summarised; `names` gets the seven statistic names. Reads the
// session from the default library (XException 2210 when it is no session).
void SummarizeSession(UInt32 sessionID, std::vector<XColumnPair>& columns, std::vector<std::vector<double>>& rows,
                      std::vector<XString>& names);

// The same over a session already open.
void SummarizeSession(const XDataMeasurementSession& session, std::vector<XColumnPair>& columns,
                      std::vector<std::vector<double>>& rows, std::vector<XString>& names);

// The seven values of one summarisable column.
std::vector<double> SummarizeColumn(const XDataMeasurementSession& session, const XColumnPair& column);
