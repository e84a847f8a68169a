/*
 * Converts between Unicode code points, UTF-8 bytes and single Windows-1252 bytes. NextCodePoint
 * decodes one UTF-8 character at a time and resumes one byte past any malformed sequence.
 * AppendUTF8 encodes and puts U+FFFD in place of any value that is not a scalar value; both it and
 * NextCodePoint use IsScalar. FromWindows1252 and ToWindows1252 share the kHigh table for
 * 0x80..0x9F, and every other byte maps to the code point with the same number.
 */
#include "XTextCodec.h"

#include <fmt/format.h>

namespace {
// Code points of the bytes 0x80..0x9F; 0 marks the five undefined bytes.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
constexpr char32_t kReplacement = 0xFFFD;

// A Unicode scalar value is below 0x110000 and outside the surrogate range D800..DFFF.
bool IsScalar(char32_t cp) { return cp < 0x110000 && (cp < 0xD800 || cp > 0xDFFF); }
}  // namespace

void XTextCodec::AppendUTF8(std::string& out, char32_t cp) {
    if (!IsScalar(cp)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Example: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Here cp is at most 0x10FFFF, so cp>>18 is at most 4 and the lead byte stays within
        // F0..F4.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<char32_t> XTextCodec::NextCodePoint(std::string_view in, size_t& at) {
    // The caller must pass at < in.size(). The lead byte sets the sequence length and supplies the
    // top payload bits.
    const unsigned char lead = static_cast<unsigned char>(in[at]);
    size_t length;
    char32_t cp, least;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        ++at;  // a continuation byte, an overlong lead (C0, C1) or F5..FF
        return std::nullopt;
    }
    // A sequence cut off by the end of the input advances only one byte, so each following byte is
    // then tried as a lead in turn.
    if (at + length > in.size()) {
        ++at;
        return std::nullopt;
    }
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(in[at + k]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // The lead ranges still let some overlong forms through, and cp < least refuses them; E0 80
    // 80, for example, decodes to 0, which is below 0x800. IsScalar refuses ED A0 80 (0xD800) and
    // F4 90 80 80 (0x110000).
    if (cp < least || !IsScalar(cp)) {
        ++at;
        return std::nullopt;
    }
    at += length;
    return cp;
}

char32_t XTextCodec::FromWindows1252(unsigned char byte) {
    // Outside 0x80..0x9F, every byte is the code point with the same number.
    if (byte < 0x80 || byte >= 0xA0) return byte;
    const char16_t mapped = kHigh[byte - 0x80];
    // A zero entry falls back to the byte itself, so 0x81 becomes U+0081.
    return mapped ? mapped : byte;
}

std::optional<char> XTextCodec::ToWindows1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // The search is a linear scan of the 32 table slots. A defined entry matches its own code
    // point and a zero entry matches the code point with the slot's byte number, which mirrors
    // FromWindows1252 so the two round-trip.
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] ? kHigh[k] == cp : cp == char32_t(0x80 + k)) return static_cast<char>(0x80 + k);
    return std::nullopt;
}

// The hex is padded to at least four digits, and larger values widen: 0x1F600 gives "U+1F600".
std::string XTextCodec::Describe(char32_t cp) { return fmt::format("U+{:04X}", static_cast<unsigned>(cp)); }
