#pragma once
// 8-bit text. Bytes are kept as they are (Windows-1252 by convention: the micro
// sign is 0xB5, superscript two and three are 0xB2 and 0xB3).
#include <string>
#include <string_view>
#include <vector>

#include "XTypes.h"

class XString : public std::string {
public:
    using std::string::string;
    XString() = default;
    // Explicit: a std::string may hold UTF-8, which must go through FromUTF8.
    explicit XString(const std::string& s) : std::string(s) {}
    explicit XString(std::string&& s) : std::string(std::move(s)) {}
    explicit XString(std::string_view s) : std::string(s) {}

    // Number to text as the tables show it: up to six significant digits,
    // shortest form, at least `precision` decimals when the value is whole
    // and shown without exponent ("12.0", "12.5", "0.333333", "1.5e+07").
    // Non-finite values render as "nan", "inf" and "-inf". `format` 1 is the
    // only format the host knows.
    XString(double value, int format, int precision);
    // Number to text that reads back to the same double: whole numbers below
    // 2^53 in full with one decimal ("3983437.0"), others in the shortest
    // round-trip form ("0.1", "1e+16"); "nan", "inf", "-inf" when not finite.
    static XString FromDoubleExact(double value);

    // Replaces the text with string resource `id`; false (text unchanged) when absent.
    bool LoadStringA(UInt32 id);

    // The text converted from 8-bit Windows-1252 to UTF-8.
    std::string ToUTF8() const;
    // UTF-8 converted back to 8-bit; characters outside Windows-1252 and
    // malformed bytes become '?'. For texts shown or looked up, not stored.
    static XString FromUTF8(std::string_view utf8);
    // As above with another replacement; `unheld` (when given) collects the
    // characters replaced, U+FFFD standing for malformed bytes.
    static XString FromUTF8(std::string_view utf8, char replacement, std::vector<char32_t>* unheld);
    // A name given in UTF-8, which must survive as given: XException
    // kErrBadArgument naming every character Windows-1252 cannot hold.
    static XString NameFromUTF8(std::string_view utf8);
};

// Joining 8-bit texts gives 8-bit text. Joining with a std::string gives a
// std::string, which takes an explicit conversion to become an XString again.
inline XString operator+(const XString& a, const XString& b) {
    XString out(a);
    out.append(b);
    return out;
}
inline XString operator+(const XString& a, const char* b) {
    XString out(a);
    out.append(b);
    return out;
}
inline XString operator+(const char* a, const XString& b) {
    XString out(a);
    out.append(b);
    return out;
}
inline XString operator+(const XString& a, char b) {
    XString out(a);
    out.push_back(b);
    return out;
}
inline XString operator+(char a, const XString& b) {
    XString out(1, a);
    out.append(b);
    return out;
}

extern const XString kEmptyString;
