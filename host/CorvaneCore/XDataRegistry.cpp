/*
 * Stores published objects as raw pointers in a map keyed by protocol name, under one mutex. The
 * templated header functions do the type checks with dynamic_cast; these two functions only swap
 * and read pointers.
 */
#include "XDataRegistry.h"

#include <map>
#include <mutex>
#include <string>

namespace {
struct Entries {
    std::mutex itsMutex;
    std::map<std::string, XRegistryProtocol*> itsObjects;
};
// Made on first use: modules publish from their static objects while they load.
Entries& GetEntries() {
    static Entries entries;
    return entries;
}
}  // namespace

XRegistryProtocol* XDataRegistry::Exchange(const char* name, XRegistryProtocol* object) {
    Entries& entries = GetEntries();
    std::lock_guard lock(entries.itsMutex);
    // operator[] makes a null slot for a new name, so the first Exchange answers null. Withdrawing
    // with null leaves the name mapped to null, which Get reports like an absent name.
    XRegistryProtocol*& slot = entries.itsObjects[name];
    XRegistryProtocol* before = slot;
    slot = object;
    return before;
}

XRegistryProtocol* XDataRegistry::Get(const char* name) {
    Entries& entries = GetEntries();
    std::lock_guard lock(entries.itsMutex);
    auto found = entries.itsObjects.find(name);
    return found == entries.itsObjects.end() ? nullptr : found->second;
}
