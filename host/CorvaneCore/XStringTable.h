#pragma once
// The string resources of loaded modules, by resource ID.
#include <map>
#include <mutex>
#include <optional>

#include "XString.h"

class XStringTable {
public:
    static XStringTable& Get();
    void Add(UInt32 id, const XString& text);
    std::optional<XString> Find(UInt32 id) const;

private:
    mutable std::mutex itsMutex;
    std::map<UInt32, XString> itsStrings;
};
