#pragma once
// Locale-independent character classes and number parsing: text read from
// files and command lines means the same under every locale (a comma-decimal
// locale does not turn "0.5" into 0, nor change which bytes are blanks).
#include <optional>
#include <string_view>

class XAsciiText {
public:
    static constexpr bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }
    static constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
    // A whole text as a decimal number with a point ("12", "-3.5", "+1e3",
    // "inf", "nan"); nothing when anything else is left over.
    static std::optional<double> ParseDouble(std::string_view text);
};
