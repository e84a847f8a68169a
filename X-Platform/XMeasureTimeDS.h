#pragma once
// The "Time" column: a time (microsecond ticks) shown as the host's time
// text. Times have a minimum, maximum and mean but no sum or variance.
#include "XMeasurementDisplayStrategy.h"

class XMeasureTimeDS : public XMeasurementDisplayStrategy {
public:
    XMeasureTimeDS();

    bool HasSum() const override { return false; }
    bool HasVariance() const override { return false; }
    // "N/A" unless the value is finite.
    XString FormatValue(double value) const override;
    // Times are written as they are shown.
    XString FormatExportValue(double value) const override { return FormatValue(value); }
};
