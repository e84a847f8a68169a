#pragma once
// The one conversion between Unicode text (UTF-8, UTF-16 code points) and the
// 8-bit Windows-1252 texts the library keeps. Decoding is strict: overlong
// forms, surrogates, code points past U+10FFFF and broken sequences are not
// characters.
#include <optional>
#include <string>
#include <string_view>

class XTextCodec {
public:
    // Appends the UTF-8 form of a code point (U+FFFD for one that is none).
    static void AppendUTF8(std::string& out, char32_t codePoint);
    // Decodes the character at `at` and moves past it; on a malformed
    // sequence returns nothing and moves past one byte.
    static std::optional<char32_t> NextCodePoint(std::string_view utf8, size_t& at);
    // The code point of a Windows-1252 byte (the five bytes the code page
    // leaves undefined map to the C1 controls of the same number).
    static char32_t FromWindows1252(unsigned char byte);
    // The Windows-1252 byte of a code point, or nothing when it has none.
    static std::optional<char> ToWindows1252(char32_t codePoint);
    // "U+2603".
    static std::string Describe(char32_t codePoint);
};
