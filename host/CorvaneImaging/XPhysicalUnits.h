#pragma once
// Unit names found in image files, turned into micrometres and seconds.
// Names are matched without regard to case and accept the spellings image
// writers use for micro: "micron", "um", the micro sign in UTF-8 or 8-bit,
// the Greek mu, and the escaped "\u00B5" some writers put in text.
#include <optional>
#include <string_view>

class XPhysicalUnits {
public:
    // Micrometres in one unit of length; none for "pixel", empty or unknown names.
    static std::optional<double> MicrometresPer(std::string_view unit);
    // Seconds in one unit of time; none for unknown names.
    static std::optional<double> SecondsPer(std::string_view unit);
};
