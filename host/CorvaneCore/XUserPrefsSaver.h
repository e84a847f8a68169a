#pragma once
// Per-user preferences, kept in $XDG_CONFIG_HOME/legacy-measurements/preferences
// (~/.config when XDG_CONFIG_HOME is not set). Every write is saved at once,
// atomically (a new file renamed over the old one), under a lock file so that
// programs writing at the same time lose none of each other's changes.
#include <filesystem>
#include <map>

#include "XPrefsSaver.h"

class XUserPrefsSaver : public XPrefsSaver {
public:
    XUserPrefsSaver();

    static std::filesystem::path GetPrefsPath();

protected:
    std::optional<XString> ReadEntry(const XString& section, const XString& key) const override;
    void WriteEntry(const XString& section, const XString& key, const std::optional<XString>& value) override;

private:
    using Entries = std::map<std::pair<XString, XString>, XString>;
    static Entries Load(const std::filesystem::path& path);
    static void Save(const std::filesystem::path& path, const Entries& entries);

    std::filesystem::path itsPath;
};
