#pragma once
// Objects with a class version that can be written to and read from streams.
#include <memory>

#include "XStream.h"
#include "XVersion.h"

class XVersioned {
public:
    virtual ~XVersioned() = default;
    virtual XVersion GetVersion() const = 0;
};

class XStorable : public XVersioned {
public:
    // A copy of the object; the host default has none.
    virtual std::unique_ptr<XStorable> Clone() const { return nullptr; }
    // An estimate of the object's stream size in bytes.
    virtual UInt64 GetStreamUsage() const { return 4; }
    // The class's own fields (after the whole-object version word).
    virtual void ReadStream2(XStream& stream, UInt32 options) {}
    virtual void WriteStream2(XStream& stream, UInt32 options) const {}
    // Called by registered readers before ReadStream2; true: read the class's own part.
    virtual bool PreReadStream(XStream& stream, XVersion version, UInt32 options) { return true; }
    // The whole object: version word, then WriteStream2.
    virtual void WriteStream(XStream& stream, UInt32 options) const;

    // Reads a version word written by WriteVersion.
    static XVersion ReadClassVersion(XStream& stream, XVersion expected);
    // Reads a version word and checks it: XException 1005 unless it IsA
    // `expected`, 1015 when its version is above `newestVersion`.
    static XVersion ReadCheckedClassVersion(XStream& stream, XVersion expected, UInt16 newestVersion);
};

// A copy of a storable under its own type (null when the class does not clone).
template <class T>
std::unique_ptr<T> CloneAs(const T& object) {
    std::unique_ptr<XStorable> copy = object.Clone();
    if (auto* typed = dynamic_cast<T*>(copy.get())) {
        copy.release();
        return std::unique_ptr<T>(typed);
    }
    return nullptr;
}
