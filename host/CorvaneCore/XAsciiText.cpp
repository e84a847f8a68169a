/*
 * Parses with std::from_chars, which ignores the locale, after stripping the one leading plus that
 * from_chars refuses.
 */
#include "XAsciiText.h"

#include <charconv>

std::optional<double> XAsciiText::ParseDouble(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // A second plus, as in "++1", is refused.
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
