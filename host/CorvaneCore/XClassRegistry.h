#pragma once
// The registry of stored classes: builds a registered class from a stream by
// its class number and answers inheritance questions.
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "XStorable.h"
#include "XString.h"

// Reads a whole object whose version word has already been read.
using XObjectReader = std::function<std::unique_ptr<XStorable>(XStream&, XVersion, UInt32 options)>;
using XObjectCreator = std::function<std::unique_ptr<XStorable>()>;

class XClassRegistry {
public:
    static XClassRegistry& Get();

    // Registers (or completes the registration of) a class; empty functions
    // leave earlier ones in place, so a class may be registered in steps.
    void RegisterClassA(XVersion classVersion, XVersion base, XObjectReader constructingReader,
                        XObjectReader reader, XObjectCreator creator, const XString& name);
    void RegisterInheritance(XVersion derived, XVersion base);

    bool IsRegistered(UInt16 classNumber) const;
    bool IsA(UInt16 classNumber, UInt16 baseNumber) const;
    XString GetName(UInt16 classNumber) const;

    // Builds the class named by `version` (its reader, else its constructing
    // reader); XException 1005 when the class is unknown or cannot be read.
    std::unique_ptr<XStorable> ReadObject(XStream& stream, XVersion version, UInt32 options) const;
    // Reads with the constructing reader only.
    std::unique_ptr<XStorable> ConstructObject(XStream& stream, XVersion version, UInt32 options) const;
    // A new default object from the class's creator, or null.
    std::unique_ptr<XStorable> Create(UInt16 classNumber) const;

private:
    struct Entry {
        UInt16 base = 0;
        bool hasBase = false;
        XObjectReader constructingReader;
        XObjectReader reader;
        XObjectCreator creator;
        XString name;
    };
    const Entry* Find(UInt16 classNumber) const;

    mutable std::mutex itsMutex;
    std::map<UInt16, Entry> itsClasses;
};
