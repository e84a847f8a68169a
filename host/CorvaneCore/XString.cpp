/*
 * Converts doubles to the text the tables show, converts between the 8-bit Windows-1252 text kept
 * here and UTF-8 through XTextCodec, and loads string resources from XStringTable. FromUTF8 maps
 * each decoded code point back to one byte or to the replacement, and NameFromUTF8 turns any
 * replacement into an error.
 */
#include "XString.h"

#include <algorithm>
#include <cmath>
#include <fmt/compile.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "XException.h"
#include "XStringTable.h"
#include "XTextCodec.h"

const XString kEmptyString;

XString::XString(double value, int /*format*/, int precision) {
    if (std::isnan(value)) {
        assign("nan");
        return;
    }
    if (std::isinf(value)) {
        assign(value > 0 ? "inf" : "-inf");
        return;
    }
    std::string text = fmt::format("{:.6g}", value);
    // Negative zero prints as "-0"; it is shown as "0", and as "0.0" with precision 1.
    if (text == "-0") text = "0";
    // Decimals are added only when the text has neither a point nor an exponent: 12 with precision
    // 1 gives "12.0", while "12.5" and "1.5e+07" stay as they are.
    if (precision > 0 && text.find_first_of(".e") == std::string::npos)
        text.append(1, '.').append(static_cast<size_t>(precision), '0');
    assign(text);
}

XString XString::FromDoubleExact(double value) {
    if (!std::isfinite(value)) return XString(value, 1, 1);
    constexpr double kWholeLimit = 9007199254740992.0;  // 2^53
    // Also catches -0.0, which compares equal to 0.
    if (value == 0) return XString("0.0");
    // Formatted in place: tables format one value per cell.
    char text[48];
    // Example: 3983437.0 is whole and below 2^53, so it goes through SInt64 as "3983437.0"; 0.1
    // and 1e16 take the shortest round-trip form instead.
    const bool whole = std::fabs(value) < kWholeLimit && value == std::trunc(value);
    // A whole number below 2^53 is its integer and ".0", as "{:.1f}" writes it (without its slow path).
    // At most 24 characters ("-2.2250738585072014e-308"; a whole one at most 16 digits, sign and ".0").
    const char* end = whole ? fmt::format_to(text, FMT_COMPILE("{}.0"), SInt64(value))
                            : fmt::format_to(text, FMT_COMPILE("{}"), value);
    return XString(text, size_t(end - text));
}

bool XString::LoadStringA(UInt32 id) {
    auto text = XStringTable::Get().Find(id);
    if (!text) return false;
    assign(*text);
    return true;
}

std::string XString::ToUTF8() const {
    std::string out;
    out.reserve(size() + size() / 4);
    // ASCII is the same in both: runs of it are copied whole.
    const char* p = data();
    const char* const end = p + size();
    while (p < end) {
        const char* run = p;
        while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
        out.append(run, p);
        if (p < end) XTextCodec::AppendUTF8(out, XTextCodec::FromWindows1252(static_cast<unsigned char>(*p++)));
    }
    return out;
}

XString XString::FromUTF8(std::string_view in) { return FromUTF8(in, '?', nullptr); }

XString XString::FromUTF8(std::string_view in, char replacement, std::vector<char32_t>* unheld) {
    XString out;
    out.reserve(in.size());
    for (size_t at = 0; at < in.size();) {
        const std::optional<char32_t> cp = XTextCodec::NextCodePoint(in, at);
        const std::optional<char> byte = cp ? XTextCodec::ToWindows1252(*cp) : std::nullopt;
        if (byte) {
            out += *byte;
            continue;
        }
        out += replacement;
        // A malformed sequence has no code point, so U+FFFD is recorded in its place.
        if (unheld) unheld->push_back(cp ? *cp : U'\uFFFD');
    }
    return out;
}

XString XString::NameFromUTF8(std::string_view utf8) {
    std::vector<char32_t> unheld;
    XString name = FromUTF8(utf8, '?', &unheld);
    if (unheld.empty()) return name;
    std::vector<std::string> described;
    for (char32_t cp : unheld) {
        std::string text = XTextCodec::Describe(cp);
        // Each description is kept once, in first-seen order.
        if (std::find(described.begin(), described.end(), text) == described.end()) described.push_back(text);
    }
    // The message is built in UTF-8 and then converted back, so the name's own unheld characters
    // appear in it as '?'.
    throw XException(kErrBadArgument,
                     FromUTF8(fmt::format("the name \"{}\" holds {} that Windows-1252 cannot hold ({}); "
                                          "the library keeps names in Windows-1252",
                                          std::string(utf8), described.size() == 1 ? "a character" : "characters",
                                          fmt::join(described, ", "))));
}
