/*
 * Reads and writes the key=value lines that ImageJ keeps in an image description. Parse splits the
 * text into lines, trims each key and value, and fills the optional fields it knows. Format writes
 * those fields back in a fixed order, using defaults for counts that are unset. Unknown keys are
 * ignored, and a value that does not parse completely leaves its field empty.
 */
#include "XImageJDescription.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace {
// Spaces, tabs and carriage returns are stripped from both ends, and NUL characters also from the
// end, so a value followed by terminating zero bytes still parses.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

// The whole text must be an unsigned decimal with no sign or spaces. An empty string, "-3", "12a"
// or a value beyond UInt64 each give nullopt.
std::optional<UInt64> ParseCount(std::string_view text) {
    UInt64 value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", so the finiteness check is what rejects them.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}
}  // namespace

bool XImageJDescription::IsImageJ(std::string_view text) { return text.starts_with("ImageJ="); }

XImageJDescription XImageJDescription::Parse(std::string_view text) {
    XImageJDescription result;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On the last line find gives npos: substr takes the rest and the text is emptied, which
        // ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        // A repeated key keeps its last value, and a later unparsable value clears a field that an
        // earlier line had set.
        if (key == "images") result.itsImages = ParseCount(value);
        else if (key == "channels") result.itsChannels = ParseCount(value);
        else if (key == "slices") result.itsSlices = ParseCount(value);
        else if (key == "frames") result.itsFrames = ParseCount(value);
        else if (key == "spacing") result.itsSpacing = ParseNumber(value);
        else if (key == "finterval") result.itsFrameInterval = ParseNumber(value);
        else if (key == "unit") result.itsUnit = XString(value);
        else if (key == "tunit") result.itsTimeUnit = XString(value);
    }
    return result;
}

XString XImageJDescription::Format() const {
    // Each unset count is taken as 1, and images defaults to their product. For example, 2
    // channels and 5 slices give images=10.
    const UInt64 channels = itsChannels.value_or(1), slices = itsSlices.value_or(1), frames = itsFrames.value_or(1);
    std::string text = fmt::format("ImageJ=1.54f\nimages={}\n", itsImages.value_or(channels * slices * frames));
    if (channels > 1) text += fmt::format("channels={}\n", channels);
    if (slices > 1) text += fmt::format("slices={}\n", slices);
    if (frames > 1) text += fmt::format("frames={}\n", frames);
    // Slices alone never mark a hyperstack, but slices with frames do, and so do channels on their
    // own.
    if ((channels > 1) + (slices > 1) + (frames > 1) > 1 || channels > 1) text += "hyperstack=true\n";
    if (channels > 1) text += "mode=composite\n";
    if (!itsUnit.empty()) text += fmt::format("unit={}\n", itsUnit);
    // These test whether a value is present, not whether it is nonzero, so a stored 0 is still
    // written.
    if (itsSpacing) text += fmt::format("spacing={}\n", *itsSpacing);
    if (itsFrameInterval) text += fmt::format("finterval={}\n", *itsFrameInterval);
    if (!itsTimeUnit.empty()) text += fmt::format("tunit={}\n", itsTimeUnit);
    text += "loop=false\n";
    return XString(text);
}
