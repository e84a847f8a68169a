#pragma once
// Turns one measurement name into table columns: the heading, whether the
// column repeats per channel, which object kinds it applies to, the cell's
// value, text, drawing and width, and what the summary and export may do
// with it. The base shows the object's stored value under (measurement name,
// column channel) as a number.
#include "XColumnPair.h"
#include "XDrawContext.h"
#include "XRect.h"
#include "XSize.h"
#include "XString.h"
#include "XTextMetrics.h"

class XDataMeasurementSession;
class XMeasurementObject;

class XMeasurementDisplayStrategy {
public:
    XMeasurementDisplayStrategy(const XString& measurementName, const XString& displayName, bool perChannel,
                                UInt32 kinds);
    virtual ~XMeasurementDisplayStrategy() = default;
    XMeasurementDisplayStrategy(const XMeasurementDisplayStrategy&) = delete;
    XMeasurementDisplayStrategy& operator=(const XMeasurementDisplayStrategy&) = delete;

    virtual XString GetMeasurementName() const { return itsMeasurementName; }
    virtual XString GetDisplayName() const { return itsDisplayName; }
    virtual bool IsPerChannel() const { return itsPerChannel; }
    virtual bool IsNumeric() const { return true; }
    virtual bool CanSummarize() const { return IsNumeric(); }
    virtual bool HasMinMax() const { return CanSummarize(); }
    virtual bool HasMean() const { return CanSummarize(); }
    virtual bool HasSum() const { return CanSummarize(); }
    virtual bool HasVariance() const { return CanSummarize(); }
    // True when the session has a column of this measurement name.
    virtual bool IsAvailable(const XDataMeasurementSession& session) const;
    virtual bool IsExportable() const { return true; }
    // The object's value under (measurement name, column channel), NaN when absent.
    virtual double GetCellValue(const XMeasurementObject& object, const XColumnPair& column) const;
    // "N/A" for NaN, otherwise the host's number text.
    virtual XString FormatValue(double value) const;
    virtual XString GetText(const XMeasurementObject& object, const XColumnPair& column) const;
    virtual XString GetCellText(const XMeasurementObject& object, const XColumnPair& column) const;
    // What an export writes: the cell text, except that numbers are written
    // so that they read back to the same double.
    virtual XString FormatExportValue(double value) const;
    virtual XString GetExportText(const XMeasurementObject& object, const XColumnPair& column) const;
    virtual bool AppliesTo(UInt32 kinds) const { return (itsKinds & kinds) != 0; }
    // Draws the cell text right-aligned, vertically centred, on one line.
    virtual void DrawCell(const XMeasurementObject& object, const XColumnPair& column, XDrawContext& dc,
                          const XRect& rect) const;
    // The extent of the cell text in the given font.
    virtual XSize GetCellExtent(const XMeasurementObject& object, const XColumnPair& column,
                                const XTextMetrics& metrics) const;

    UInt32 GetKinds() const { return itsKinds; }

    // The cell text format: right-aligned, vertically centred, single line,
    // no prefix processing, ending ellipsis.
    static constexpr UInt32 kCellTextFormat = XDrawContext::kTextRight | XDrawContext::kTextVCentre |
                                              XDrawContext::kTextSingleLine | XDrawContext::kTextNoPrefix |
                                              XDrawContext::kTextEndEllipsis;
    static const XString kNotAvailable;  // "N/A"

private:
    XString itsMeasurementName;
    XString itsDisplayName;
    bool itsPerChannel;
    UInt32 itsKinds;
};
