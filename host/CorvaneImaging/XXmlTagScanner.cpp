/*
 * Scans XML for '<' and skips comments, CDATA, processing instructions and other '<!' declarations
 * by jumping past their terminator. Every other '<' goes to ReadTag, which reads the name and
 * quoted attributes in place. Attribute values pass through DecodeEntities, and each name keeps
 * only what follows its last colon. A malformed or unterminated construct ends the scan, and the
 * tags read before it are returned.
 */
#include "XXmlTagScanner.h"

#include <charconv>

#include "XTextCodec.h"

namespace {
bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }
// '=' and '/' also end a name, so a='1' and <b/> split without needing blanks.
bool IsNameEnd(char ch) { return IsBlank(ch) || ch == '>' || ch == '/' || ch == '='; }

// Only the part after the last colon is kept: "x:y:Name" gives "Name".
std::string_view LocalName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Reads one tag starting after '<'; false when the text is malformed.
bool ReadTag(std::string_view xml, size_t& at, XXmlTagScanner::Tag& tag) {
    const size_t n = xml.size();
    // A leading '/' marks an end tag; its name is read the same way, and attributes after it are
    // still accepted.
    if (at < n && xml[at] == '/') tag.itsIsEnd = true, ++at;
    const size_t nameStart = at;
    while (at < n && !IsNameEnd(xml[at])) ++at;
    if (at == nameStart) return false;
    tag.itsName = XString(LocalName(xml.substr(nameStart, at - nameStart)));
    for (;;) {
        while (at < n && IsBlank(xml[at])) ++at;
        if (at >= n) return false;
        if (xml[at] == '>') {
            ++at;
            return true;
        }
        if (xml[at] == '/') {
            // A '/' inside a tag is only valid as the start of '/>', which marks an empty element.
            if (at + 1 >= n || xml[at + 1] != '>') return false;
            tag.itsIsEmpty = true;
            at += 2;
            return true;
        }
        const size_t keyStart = at;
        while (at < n && !IsNameEnd(xml[at])) ++at;
        if (at == keyStart) return false;
        const std::string_view key = LocalName(xml.substr(keyStart, at - keyStart));
        while (at < n && IsBlank(xml[at])) ++at;
        if (at >= n || xml[at] != '=') return false;
        ++at;
        while (at < n && IsBlank(xml[at])) ++at;
        if (at >= n || (xml[at] != '"' && xml[at] != '\'')) return false;
        const char quote = xml[at++];
        // The value runs to the next matching quote with no escaping, so the other quote kind may
        // appear inside it.
        const size_t valueEnd = xml.find(quote, at);
        if (valueEnd == std::string_view::npos) return false;
        tag.itsAttributes.emplace_back(XString(key), XXmlTagScanner::DecodeEntities(xml.substr(at, valueEnd - at)));
        at = valueEnd + 1;
    }
}
}  // namespace

std::optional<XString> XXmlTagScanner::Tag::Find(std::string_view attribute) const {
    for (const auto& [key, value] : itsAttributes)
        if (key == attribute) return value;
    return std::nullopt;
}

std::vector<XXmlTagScanner::Tag> XXmlTagScanner::Scan(std::string_view xml) {
    std::vector<Tag> tags;
    size_t at = 0;
    for (;;) {
        at = xml.find('<', at);
        if (at == std::string_view::npos) break;
        const std::string_view rest = xml.substr(at);
        std::string_view skipTo;
        // The longer '<!--' and '<![CDATA[' prefixes are tested before the plain '<!'. This way
        // each construct skips to its own terminator rather than to the first '>'.
        if (rest.starts_with("<!--")) skipTo = "-->";
        else if (rest.starts_with("<![CDATA[")) skipTo = "]]>";
        else if (rest.starts_with("<?")) skipTo = "?>";
        else if (rest.starts_with("<!")) skipTo = ">";
        if (!skipTo.empty()) {
            const size_t end = xml.find(skipTo, at);
            if (end == std::string_view::npos) break;
            at = end + skipTo.size();
            continue;
        }
        ++at;
        Tag tag;
        if (!ReadTag(xml, at, tag)) break;
        tags.push_back(std::move(tag));
    }
    return tags;
}

XString XXmlTagScanner::DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        // A '&' counts as a reference only when a ';' follows within 12 characters. Otherwise, and
        // for any unrecognised name, the '&' alone is copied and scanning continues at the next
        // character.
        if (semicolon == std::string_view::npos || semicolon - i > 12) {
            out += text[i++];
            continue;
        }
        const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            // For example, "#x41" reads the hex digits after "#x" and "#65" reads decimal digits.
            // The digits must fill the whole reference, or the '&' is copied literally.
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            UInt32 cp = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (error != std::errc() || end != digits.data() + digits.size()) {
                out += text[i++];
                continue;
            }
            XTextCodec::AppendUTF8(out, cp);
        } else {
            out += text[i++];
            continue;
        }
        // After a recognised reference, scanning resumes just past its ';'.
        i = semicolon + 1;
    }
    return XString(std::move(out));
}
