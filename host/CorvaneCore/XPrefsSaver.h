#pragma once
// Preferences addressed by (section, key), with a default at every read.
#include <optional>

#include "XString.h"

class XPrefsSaver {
public:
    virtual ~XPrefsSaver() = default;

    bool EntryExists(const XString& section, const XString& key) const;

    // Read8 leaves `value` as it was and answers false when there is no entry.
    bool Read8(const XString& section, const XString& key, UInt8& value) const;
    UInt8 Read8Defaulted(const XString& section, const XString& key, UInt8 defaultValue) const;
    UInt32 Read32(const XString& section, const XString& key, UInt32 defaultValue) const;
    XString ReadString(const XString& section, const XString& key, const XString& defaultValue) const;
    double ReadDouble(const XString& section, const XString& key, double defaultValue) const;

    void Write8(const XString& section, const XString& key, UInt8 value);
    void Write32(const XString& section, const XString& key, UInt32 value);
    void WriteString(const XString& section, const XString& key, const XString& value);
    void WriteDouble(const XString& section, const XString& key, double value);
    void RemoveEntry(const XString& section, const XString& key);

protected:
    virtual std::optional<XString> ReadEntry(const XString& section, const XString& key) const = 0;
    // An empty optional removes the entry.
    virtual void WriteEntry(const XString& section, const XString& key, const std::optional<XString>& value) = 0;
};
