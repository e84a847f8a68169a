#pragma once
// The one checked narrowing of counts, IDs and row IDs on their way into a
// field of fewer bits (a stored count, a session counter, an object or
// sample ID): a value that does not fit raises XException kErrTooLarge
// naming what it is, instead of wrapping round into another valid number.
#include <string>
#include <type_traits>
#include <utility>

[[noreturn]] void XThrowTooLarge(const char* what, const std::string& value, int bits, bool isSigned);

template <class To, class From>
To XNarrow(From value, const char* what) {
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    if (!std::in_range<To>(value))
        XThrowTooLarge(what, std::to_string(value), int(sizeof(To) * 8), std::is_signed_v<To>);
    return static_cast<To>(value);
}
