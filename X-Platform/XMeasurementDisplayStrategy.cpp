/*
 * Implements the base column strategy. Values come from the object's stored measurement under the
 * strategy's name and the column's channel. Every text path ends in FormatValue or
 * FormatExportValue, and both turn NaN into "N/A". Drawing and width both go through the virtual
 * GetCellText. A subclass that overrides the text therefore changes what is drawn and measured,
 * and what non-numeric columns export.
 */
#include "XMeasurementDisplayStrategy.h"

#include <cmath>

#include "XDataMeasurementSession.h"
#include "XMeasurementObject.h"

const XString XMeasurementDisplayStrategy::kNotAvailable("N/A");

XMeasurementDisplayStrategy::XMeasurementDisplayStrategy(const XString& measurementName, const XString& displayName,
                                                         bool perChannel, UInt32 kinds)
    : itsMeasurementName(measurementName), itsDisplayName(displayName), itsPerChannel(perChannel), itsKinds(kinds) {}

bool XMeasurementDisplayStrategy::IsAvailable(const XDataMeasurementSession& session) const {
    // Any count above zero for the name in the session's measurement names is enough.
    return session.GetMeasurementNames().count(GetMeasurementName()) > 0;
}

double XMeasurementDisplayStrategy::GetCellValue(const XMeasurementObject& object, const XColumnPair& column) const {
    return object.GetValue(GetMeasurementName(), column.itsChannelName);
}

XString XMeasurementDisplayStrategy::FormatValue(double value) const {
    if (std::isnan(value)) return kNotAvailable;
    // Cell text uses the host's rounded number form; export uses the exact form instead.
    return XString(value, 1, 1);
}

XString XMeasurementDisplayStrategy::GetText(const XMeasurementObject& object, const XColumnPair& column) const {
    return FormatValue(GetCellValue(object, column));
}

XString XMeasurementDisplayStrategy::GetCellText(const XMeasurementObject& object,
                                                 const XColumnPair& column) const {
    // Forwards to GetText, so a subclass can override either layer.
    return GetText(object, column);
}

XString XMeasurementDisplayStrategy::FormatExportValue(double value) const {
    if (std::isnan(value)) return kNotAvailable;
    return XString::FromDoubleExact(value);
}

XString XMeasurementDisplayStrategy::GetExportText(const XMeasurementObject& object,
                                                   const XColumnPair& column) const {
    // Non-numeric columns export their cell text; numeric ones bypass the rounded cell form and
    // write the value exactly, with NaN still written as "N/A".
    if (!IsNumeric()) return GetCellText(object, column);
    return FormatExportValue(GetCellValue(object, column));
}

void XMeasurementDisplayStrategy::DrawCell(const XMeasurementObject& object, const XColumnPair& column,
                                           XDrawContext& dc, const XRect& rect) const {
    dc.DrawText(GetCellText(object, column), rect, kCellTextFormat);
}

XSize XMeasurementDisplayStrategy::GetCellExtent(const XMeasurementObject& object, const XColumnPair& column,
                                                 const XTextMetrics& metrics) const {
    return metrics.GetTextExtent(GetCellText(object, column));
}
