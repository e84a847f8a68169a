/*
 * Maps class numbers to entries behind one mutex. Registration fills an entry field by field.
 * Lookups copy the reader or creator out under the lock and call it only after releasing it, so a
 * reader may itself read nested objects through the registry without blocking on the non-recursive
 * mutex. IsA walks base links through the same map.
 */
#include "XClassRegistry.h"

#include <fmt/format.h>

#include "XException.h"

// Compares class numbers only, so any two versions of one class are each IsA the other.
bool XVersion::IsA(XVersion other) const { return XClassRegistry::Get().IsA(GetClass(), other.GetClass()); }

XClassRegistry& XClassRegistry::Get() {
    static XClassRegistry ourRegistry;
    return ourRegistry;
}

void XClassRegistry::RegisterClassA(XVersion classVersion, XVersion base, XObjectReader constructingReader,
                                    XObjectReader reader, XObjectCreator creator, const XString& name) {
    std::lock_guard lock(itsMutex);
    // operator[] creates the entry on first use, so RegisterInheritance and RegisterClassA may
    // come in either order for a class.
    Entry& entry = itsClasses[classVersion.GetClass()];
    entry.base = base.GetClass();
    entry.hasBase = true;
    if (constructingReader) entry.constructingReader = std::move(constructingReader);
    if (reader) entry.reader = std::move(reader);
    if (creator) entry.creator = std::move(creator);
    if (!name.empty()) entry.name = name;
}

void XClassRegistry::RegisterInheritance(XVersion derived, XVersion base) {
    std::lock_guard lock(itsMutex);
    Entry& entry = itsClasses[derived.GetClass()];
    entry.base = base.GetClass();
    entry.hasBase = true;
}

// Takes no lock itself; every caller already holds itsMutex.
const XClassRegistry::Entry* XClassRegistry::Find(UInt16 classNumber) const {
    auto it = itsClasses.find(classNumber);
    return it == itsClasses.end() ? nullptr : &it->second;
}

bool XClassRegistry::IsRegistered(UInt16 classNumber) const {
    std::lock_guard lock(itsMutex);
    return Find(classNumber) != nullptr;
}

bool XClassRegistry::IsA(UInt16 classNumber, UInt16 baseNumber) const {
    std::lock_guard lock(itsMutex);
    // The chain is walked a bounded number of steps, so a cycle cannot hang it.
    for (int step = 0; step < 64; ++step) {
        if (classNumber == baseNumber) return true;
        const Entry* entry = Find(classNumber);
        // A class with no entry or no base ends the chain as false; a class naming itself as its
        // base ends it too, without spending all 64 steps.
        if (!entry || !entry->hasBase || entry->base == classNumber) return false;
        classNumber = entry->base;
    }
    return false;
}

XString XClassRegistry::GetName(UInt16 classNumber) const {
    std::lock_guard lock(itsMutex);
    const Entry* entry = Find(classNumber);
    return entry ? entry->name : XString();
}

std::unique_ptr<XStorable> XClassRegistry::ReadObject(XStream& stream, XVersion version, UInt32 options) const {
    XObjectReader reader;
    {
        std::lock_guard lock(itsMutex);
        const Entry* entry = Find(version.GetClass());
        // Prefers the plain reader and falls back to the constructing reader when only that one
        // was registered.
        if (entry) reader = entry->reader ? entry->reader : entry->constructingReader;
    }
    if (!reader) throw XException(kErrWrongClass, XString(fmt::format("unknown class {}", version.GetClass())));
    return reader(stream, version, options);
}

std::unique_ptr<XStorable> XClassRegistry::ConstructObject(XStream& stream, XVersion version, UInt32 options) const {
    XObjectReader reader;
    {
        std::lock_guard lock(itsMutex);
        const Entry* entry = Find(version.GetClass());
        if (entry) reader = entry->constructingReader;
    }
    // Unlike ReadObject, a class registered with only a plain reader counts as unknown here and
    // throws.
    if (!reader) throw XException(kErrWrongClass, XString(fmt::format("unknown class {}", version.GetClass())));
    return reader(stream, version, options);
}

std::unique_ptr<XStorable> XClassRegistry::Create(UInt16 classNumber) const {
    XObjectCreator creator;
    {
        std::lock_guard lock(itsMutex);
        const Entry* entry = Find(classNumber);
        if (entry) creator = entry->creator;
    }
    // An unknown class and a class registered without a creator both give null rather than
    // throwing.
    return creator ? creator() : nullptr;
}
