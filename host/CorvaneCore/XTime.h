#pragma once
// Time as 64-bit ticks of one microsecond.
#include "XString.h"

class XTime {
public:
    static constexpr SInt64 kOneMillisecond = 1000;
    static constexpr SInt64 kOneSecond = 1000 * kOneMillisecond;
    static constexpr SInt64 kOneMinute = 60 * kOneSecond;
    static constexpr SInt64 kOneHour = 60 * kOneMinute;
    static constexpr SInt64 kOneDay = 24 * kOneHour;

    constexpr XTime() = default;
    constexpr explicit XTime(SInt64 ticks) : itsTicks(ticks) {}
    static XTime Now();

    constexpr SInt64 GetTicks() const { return itsTicks; }
    constexpr bool operator==(const XTime&) const = default;
    constexpr auto operator<=>(const XTime&) const = default;

    // Readable text. Times within 100 years of zero are durations since the
    // start of an acquisition: "[-][Nd ]H:MM:SS.mmm". Later times are dates
    // (UTC): "YYYY-MM-DD HH:MM:SS.mmm". The formats are accepted for
    // compatibility; this rendering is the only one.
    XString GetTimeString(int dateFormat = 1, int timeFormat = 3) const;

private:
    SInt64 itsTicks = 0;
};
