/*
 * A process-wide table from resource ID to text, with every access under one mutex; Add replaces
 * any earlier text for the same ID.
 */
#include "XStringTable.h"

XStringTable& XStringTable::Get() {
    static XStringTable ourTable;
    return ourTable;
}

void XStringTable::Add(UInt32 id, const XString& text) {
    std::lock_guard lock(itsMutex);
    itsStrings[id] = text;
}

std::optional<XString> XStringTable::Find(UInt32 id) const {
    std::lock_guard lock(itsMutex);
    auto it = itsStrings.find(id);
    if (it == itsStrings.end()) return std::nullopt;
    return it->second;
}
