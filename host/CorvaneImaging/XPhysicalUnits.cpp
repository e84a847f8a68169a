/*
 * Turns unit names into scale factors by first normalising the name (blanks trimmed, ASCII
 * lower-cased, each listed micro spelling folded into "u") and then comparing it with fixed lists
 * of spellings. Any name not listed yields no value, which lets callers treat the measurement as
 * unreadable.
 */
#include "XPhysicalUnits.h"

#include <algorithm>
#include <string>

#include "XAsciiText.h"

namespace {
// Lower case, blanks trimmed, every spelling of micro made "u".
std::string Normalise(std::string_view unit) {
    const auto isBlank = [](char ch) { return XAsciiText::IsSpace(ch); };
    while (!unit.empty() && isBlank(unit.front())) unit.remove_prefix(1);
    while (!unit.empty() && isBlank(unit.back())) unit.remove_suffix(1);
    static constexpr std::string_view kMicro[] = {"\\u00b5", "\\u00B5", "\xC2\xB5", "\xCE\xBC", "\xB5"};
    std::string text;
    for (size_t i = 0; i < unit.size();) {
        const std::string_view rest = unit.substr(i);
        const auto micro = std::find_if(std::begin(kMicro), std::end(kMicro),
                                        [&](std::string_view m) { return rest.starts_with(m); });
        if (micro != std::end(kMicro)) {
            text += 'u';
            i += micro->size();
        } else {
            text += XAsciiText::ToLower(unit[i++]);
        }
    }
    return text;
}

bool IsOneOf(const std::string& text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}
}  // namespace

std::optional<double> XPhysicalUnits::MicrometresPer(std::string_view unit) {
    const std::string u = Normalise(unit);
    // Factors are micrometres per unit: "nm" gives 1e-3, so 250 nm becomes 0.25 micrometres.
    if (IsOneOf(u, {"um", "micron", "microns", "micrometer", "micrometers", "micrometre", "micrometres"})) return 1.0;
    if (IsOneOf(u, {"nm", "nanometer", "nanometers", "nanometre", "nanometres"})) return 1e-3;
    if (IsOneOf(u, {"pm", "picometer", "picometre"})) return 1e-6;
    if (IsOneOf(u, {"\xC3\x85", "\xC5", "a", "angstrom", "angstroms"})) return 1e-4;
    if (IsOneOf(u, {"mm", "millimeter", "millimeters", "millimetre", "millimetres"})) return 1e3;
    if (IsOneOf(u, {"cm", "centimeter", "centimeters", "centimetre", "centimetres"})) return 1e4;
    // A micro sign followed by "m" was already folded to "um" and matched above, so a bare "m"
    // here can only mean metres.
    if (IsOneOf(u, {"m", "meter", "meters", "metre", "metres"})) return 1e6;
    if (IsOneOf(u, {"in", "inch", "inches"})) return 25400.0;
    return std::nullopt;
}

std::optional<double> XPhysicalUnits::SecondsPer(std::string_view unit) {
    const std::string u = Normalise(unit);
    if (IsOneOf(u, {"s", "sec", "secs", "second", "seconds"})) return 1.0;
    if (IsOneOf(u, {"ms", "msec", "millisecond", "milliseconds"})) return 1e-3;
    // After folding, a micro sign followed by "s" reads "us" and gets 1e-6; a bare "m" is not
    // listed, so it yields none instead of minutes.
    if (IsOneOf(u, {"us", "usec", "microsecond", "microseconds"})) return 1e-6;
    if (IsOneOf(u, {"ns", "nanosecond", "nanoseconds"})) return 1e-9;
    if (IsOneOf(u, {"min", "mins", "minute", "minutes"})) return 60.0;
    if (IsOneOf(u, {"h", "hr", "hrs", "hour", "hours"})) return 3600.0;
    if (IsOneOf(u, {"d", "day", "days"})) return 86400.0;
    return std::nullopt;
}
