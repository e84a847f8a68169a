/*
 * Adjusts an axis range to readable bounds and tick spacing. Round and RoundMax both first call
 * Settle, which leaves the range finite, ordered and non-empty as ChooseIntervals requires. They
 * then pick a major step of 1, 2 or 5 times a power of ten before moving the bounds.
 */
#include "XChartAxis.h"

#include <cmath>

namespace {
// Major intervals aimed for across a range.
constexpr double kTargetIntervals = 5.0;
}  // namespace

void XChartAxis::Settle() {
    if (!std::isfinite(itsMinimum) && !std::isfinite(itsMaximum)) {
        itsMinimum = 0.0;
        itsMaximum = 1.0;
    } else if (!std::isfinite(itsMinimum)) {
        itsMinimum = itsMaximum;
    } else if (!std::isfinite(itsMaximum)) {
        itsMaximum = itsMinimum;
    }
    if (itsMinimum > itsMaximum) std::swap(itsMinimum, itsMaximum);
    if (itsMinimum == itsMaximum) {
        // A single value v is widened by 10% of |v| on each side, so 50 becomes 45 to 55; zero
        // becomes -0.5 to 0.5.
        const double half = itsMinimum == 0.0 ? 0.5 : std::fabs(itsMinimum) * 0.1;
        itsMinimum -= half;
        itsMaximum += half;
    }
}

void XChartAxis::ChooseIntervals() {
    const double raw = (itsMaximum - itsMinimum) / kTargetIntervals;
    // Example: a range of 0 to 37 gives raw 7.4, power 1 and fraction 7.4. That makes the mantissa
    // 10, the major step 10 and the minor step 2, and Round then gives 0 to 40.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    double mantissa = 10.0;
    if (fraction <= 1.0) mantissa = 1.0;
    else if (fraction <= 2.0) mantissa = 2.0;
    else if (fraction <= 5.0) mantissa = 5.0;
    itsMajor = mantissa * power;
    // Minor ticks at quarters of a 2, fifths of a 1 or a 5.
    itsMinor = itsMajor / (mantissa == 2.0 ? 4.0 : 5.0);
}

void XChartAxis::Round() {
    Settle();
    ChooseIntervals();
    // The 1e-9 nudge stops a bound that already sits on a multiple from moving a whole step when
    // the floating-point division lands slightly off.
    itsMinimum = std::floor(itsMinimum / itsMajor + 1e-9) * itsMajor;
    itsMaximum = std::ceil(itsMaximum / itsMajor - 1e-9) * itsMajor;
}

void XChartAxis::RoundMax() {
    Settle();
    ChooseIntervals();
    itsMaximum = itsMinimum + std::ceil((itsMaximum - itsMinimum) / itsMajor - 1e-9) * itsMajor;
}
