#include "XMeasureTimeDS.h"

#include <cmath>
#include <limits>

#include "XTime.h"

XMeasureTimeDS::XMeasureTimeDS() : XMeasurementDisplayStrategy("Time", "Time", false, 15) {}

XString XMeasureTimeDS::FormatValue(double value) const {
    if (!std::isfinite(value)) return kNotAvailable;
    // Values beyond the tick range are held at its ends rather than converted out of range.
    constexpr double kLowest = static_cast<double>(std::numeric_limits<SInt64>::min());
    constexpr double kHighest = static_cast<double>(std::numeric_limits<SInt64>::max());
    SInt64 ticks = value <= kLowest    ? std::numeric_limits<SInt64>::min()
                   : value >= kHighest ? std::numeric_limits<SInt64>::max()
                                       : static_cast<SInt64>(value);
    return XTime(ticks).GetTimeString(1, 3);
}
