/*
 * Reads the current time as microsecond ticks since the Unix epoch and renders ticks as text.
 * Ticks above about 100 years are shown as a UTC date; all other ticks are shown as a signed
 * duration.
 */
#include "XTime.h"

#include <chrono>
#include <ctime>
#include <fmt/format.h>

XTime XTime::Now() {
    using namespace std::chrono;
    return XTime(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

XString XTime::GetTimeString(int, int) const {
    SInt64 ticks = itsTicks;
    // This is 100*365 days in microseconds, about 3.15e15. Leap days are ignored, so the cut-off
    // is only approximate.
    const SInt64 kHundredYears = 100 * 365 * kOneDay;
    if (ticks > kHundredYears) {
        std::time_t seconds = static_cast<std::time_t>(ticks / kOneSecond);
        std::tm parts{};
        gmtime_r(&seconds, &parts);
        return XString(fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", parts.tm_year + 1900,
                                   parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                                   (ticks % kOneSecond) / kOneMillisecond));
    }
    std::string sign;
    if (ticks < 0) {
        sign = "-";
        // INT64_MIN cannot be negated, so it is clamped to INT64_MAX, which is one tick less in
        // magnitude.
        ticks = ticks == INT64_MIN ? INT64_MAX : -ticks;
    }
    // Example: 90061001000 ticks give 1 day, 1 h, 1 min and 1.001 s, printed as "1d 1:01:01.001".
    SInt64 days = ticks / kOneDay;
    SInt64 hours = ticks % kOneDay / kOneHour;
    SInt64 minutes = ticks % kOneHour / kOneMinute;
    SInt64 seconds = ticks % kOneMinute / kOneSecond;
    SInt64 millis = ticks % kOneSecond / kOneMillisecond;
    std::string dayPart = days ? fmt::format("{}d ", days) : std::string();
    return XString(fmt::format("{}{}{}:{:02}:{:02}.{:03}", sign, dayPart, hours, minutes, seconds, millis));
}
