/*
 * Typed preferences built on two storage hooks: every read goes through ReadEntry, which yields
 * the stored text or nothing, and every write or removal goes through WriteEntry. Numbers are kept
 * as text made by fmt::format and parsed back with std::from_chars. A read that finds no entry, or
 * finds text that does not parse, falls back to the caller's default.
 */
#include "XPrefsSaver.h"

#include <charconv>
#include <fmt/format.h>

namespace {
// Accepts the text only when from_chars consumes all of it, so "12 " or "12abc" give no value
// rather than 12.
template <class T>
std::optional<T> ParseNumber(const std::optional<XString>& text) {
    if (!text) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}
}  // namespace

bool XPrefsSaver::EntryExists(const XString& section, const XString& key) const {
    return ReadEntry(section, key).has_value();
}

bool XPrefsSaver::Read8(const XString& section, const XString& key, UInt8& value) const {
    auto number = ParseNumber<UInt32>(ReadEntry(section, key));
    if (!number) return false;
    // The text is parsed as 32 bits and then narrowed, so a stored 300 reads as 44 (its low byte).
    value = static_cast<UInt8>(*number);
    return true;
}

UInt8 XPrefsSaver::Read8Defaulted(const XString& section, const XString& key, UInt8 defaultValue) const {
    // Read8 changes defaultValue only when it succeeds, so the parameter itself carries the answer
    // back.
    Read8(section, key, defaultValue);
    return defaultValue;
}

UInt32 XPrefsSaver::Read32(const XString& section, const XString& key, UInt32 defaultValue) const {
    return ParseNumber<UInt32>(ReadEntry(section, key)).value_or(defaultValue);
}

XString XPrefsSaver::ReadString(const XString& section, const XString& key, const XString& defaultValue) const {
    return ReadEntry(section, key).value_or(defaultValue);
}

double XPrefsSaver::ReadDouble(const XString& section, const XString& key, double defaultValue) const {
    return ParseNumber<double>(ReadEntry(section, key)).value_or(defaultValue);
}

void XPrefsSaver::Write8(const XString& section, const XString& key, UInt8 value) {
    WriteEntry(section, key, XString(fmt::format("{}", value)));
}

void XPrefsSaver::Write32(const XString& section, const XString& key, UInt32 value) {
    WriteEntry(section, key, XString(fmt::format("{}", value)));
}

void XPrefsSaver::WriteString(const XString& section, const XString& key, const XString& value) {
    WriteEntry(section, key, value);
}

void XPrefsSaver::WriteDouble(const XString& section, const XString& key, double value) {
    WriteEntry(section, key, XString(fmt::format("{}", value)));
}

void XPrefsSaver::RemoveEntry(const XString& section, const XString& key) { WriteEntry(section, key, std::nullopt); }
