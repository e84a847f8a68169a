#include "XString.h"

#include <cmath>
#include <fmt/format.h>

#include "XStringTable.h"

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
    if (text == "-0") text = "0";
    if (precision > 0 && text.find_first_of(".e") == std::string::npos)
        text += "." + std::string(static_cast<size_t>(precision), '0');
    assign(text);
}

bool XString::LoadStringA(UInt32 id) {
    auto text = XStringTable::Get().Find(id);
    if (!text) return false;
    assign(*text);
    return true;
}

// Windows-1252 code points of 0x80..0x9F; 0 marks the five undefined bytes.
static const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

static void AppendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string XString::ToUTF8() const {
    std::string out;
    out.reserve(size() + size() / 4);
    for (unsigned char c : *this) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0xA0) {
            char16_t cp = kCp1252High[c - 0x80];
            AppendUTF8(out, cp ? cp : c);
        } else {
            AppendUTF8(out, c);
        }
    }
    return out;
}

XString XString::FromUTF8(std::string_view in) {
    XString out;
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        if (i + len > in.size()) { out += '?'; break; }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) { out += '?'; ++i; continue; }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] && kCp1252High[k] == cp) mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}
