/*
 * Stores per-user preference entries, keyed by section and key, in a line-based text file of
 * "[section]" headers and "key=value" lines. Each read loads and parses the whole file. Each write
 * takes an exclusive flock on a sibling lock file, reloads the file and changes one entry. It then
 * saves the full map to a temporary file, which is renamed over the original. Escape and Unescape
 * keep the structural bytes in names and values from breaking the line format.
 */
#include "XUserPrefsSaver.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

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
        // '=' is escaped so the first raw '=' on a line always splits key from value. ']' is
        // escaped so no entry line can end in ']' and be taken by Load for a section header.
        case '=': out += "\\e"; break;
        case ']': out += "\\b"; break;
        default: out += c;
        }
    }
    return out;
}

// Reverses Escape. A backslash before any other byte yields that byte, so a doubled backslash
// gives one. A backslash that is the last byte is kept as it is.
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
// Holds the preferences' lock file exclusively: a write reads, changes and
// replaces the whole file, and two programs doing that at once would lose one
// of the changes. Reads need no lock: the file is replaced in one rename.
class StPrefsLock {
public:
    explicit StPrefsLock(const fs::path& prefs) {
        std::error_code ec;
        // The error is ignored here; if the directory is still missing, the open below fails and
        // throws.
        fs::create_directories(prefs.parent_path(), ec);
        fs::path lock = prefs;
        lock += ".lock";
        // O_CLOEXEC keeps child processes from inheriting the descriptor, and with it the lock,
        // while the lock is held.
        itsFile = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (itsFile < 0) throw XException(kErrFile, XString("cannot lock the preferences: " + lock.string()));
        // flock blocks until the lock is free. A wait interrupted by a signal (EINTR) is retried;
        // any other error closes the file and throws.
        while (::flock(itsFile, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(itsFile);
                throw XException(kErrFile, XString("cannot lock the preferences: " + lock.string()));
            }
        }
    }
    ~StPrefsLock() { ::close(itsFile); }  // closing releases the lock
    StPrefsLock(const StPrefsLock&) = delete;
    StPrefsLock& operator=(const StPrefsLock&) = delete;

private:
    int itsFile = -1;
};
}  // namespace

XUserPrefsSaver::XUserPrefsSaver() : itsPath(GetPrefsPath()) {}

fs::path XUserPrefsSaver::GetPrefsPath() {
    fs::path base;
    // An empty variable counts as unset, so an empty XDG_CONFIG_HOME falls back to HOME, and with
    // neither set the temp directory is used.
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
    // A missing or unreadable file leaves the stream failed, so the loop reads nothing and an
    // empty map is returned.
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        // Entries before any header belong to the empty section.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = Unescape(line.substr(1, line.size() - 2));
            continue;
        }
        // Escape never leaves a raw '=' in a key, so the first '=' is the separator. Lines without
        // '=' are skipped, and a later duplicate key overwrites an earlier one.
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
    // The pid suffix gives each process its own temp file. The temp file sits in the target's
    // directory, so the rename stays on one file system.
    temp += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const XString* section = nullptr;
        for (const auto& [key, value] : entries) {
            // The map is ordered by (section, key), so each section's entries are adjacent and
            // only one header per section is written.
            if (!section || *section != key.first) {
                section = &key.first;
                out << '[' << Escape(key.first) << "]\n";
            }
            out << Escape(key.second) << '=' << Escape(value) << '\n';
        }
        // A failed write throws before the rename, so the existing file stays as it was. The
        // closing brace closes the stream before the rename.
        if (!out.flush()) throw XException(kErrFile, XString::FromUTF8(temp.string()));
    }
    fs::rename(temp, path, ec);
    if (ec) throw XException(kErrFile, XString::FromUTF8(path.string()));
}

std::optional<XString> XUserPrefsSaver::ReadEntry(const XString& section, const XString& key) const {
    // Reads take no lock and always reload the file, so a change saved by another program shows up
    // on the next read.
    Entries entries = Load(itsPath);
    auto it = entries.find({section, key});
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

void XUserPrefsSaver::WriteEntry(const XString& section, const XString& key, const std::optional<XString>& value) {
    // The lock is held from before Load until after Save, so another writer cannot save between
    // this write's read and its replace.
    StPrefsLock lock(itsPath);
    Entries entries = Load(itsPath);
    // An empty optional deletes the entry; erasing an entry that is not there does nothing.
    if (value) entries[{section, key}] = *value;
    else entries.erase({section, key});
    Save(itsPath, entries);
}
