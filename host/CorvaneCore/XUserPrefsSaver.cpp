#include "XUserPrefsSaver.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "XException.h"

namespace fs = std::filesystem;

namespace {
// Escapes the bytes that carry structure in the file: backslash, newline,
// carriage return, '=' and ']'.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=': out += "\\e"; break;
        case ']': out += "\\b"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'e': out += '='; break;
        case 'b': out += ']'; break;
        default: out += text[i];
        }
    }
    return out;
}
}  // namespace

XUserPrefsSaver::XUserPrefsSaver() : itsPath(GetPrefsPath()) {}

fs::path XUserPrefsSaver::GetPrefsPath() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    } else {
        base = fs::temp_directory_path();
    }
    return base / "legacy-measurements" / "preferences";
}

XUserPrefsSaver::Entries XUserPrefsSaver::Load(const fs::path& path) {
    Entries entries;
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = Unescape(line.substr(1, line.size() - 2));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        entries[{XString(section), XString(Unescape(line.substr(0, eq)))}] = XString(Unescape(line.substr(eq + 1)));
    }
    return entries;
}

void XUserPrefsSaver::Save(const fs::path& path, const Entries& entries) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    temp += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const XString* section = nullptr;
        for (const auto& [key, value] : entries) {
            if (!section || *section != key.first) {
                section = &key.first;
                out << '[' << Escape(key.first) << "]\n";
            }
            out << Escape(key.second) << '=' << Escape(value) << '\n';
        }
        if (!out.flush()) throw XException(kErrFile, XString::FromUTF8(temp.string()));
    }
    fs::rename(temp, path, ec);
    if (ec) throw XException(kErrFile, XString::FromUTF8(path.string()));
}

std::optional<XString> XUserPrefsSaver::ReadEntry(const XString& section, const XString& key) const {
    Entries entries = Load(itsPath);
    auto it = entries.find({section, key});
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

void XUserPrefsSaver::WriteEntry(const XString& section, const XString& key, const std::optional<XString>& value) {
    Entries entries = Load(itsPath);
    if (value) entries[{section, key}] = *value;
    else entries.erase({section, key});
    Save(itsPath, entries);
}
