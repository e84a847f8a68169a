#pragma once
// Sequential binary stream with a fixed little-endian encoding. Every read
// checks what remains first: a damaged or truncated stream throws an
// XException (kErrStreamCorrupt) before anything is allocated for it.
#include <memory>
#include <vector>

#include "XString.h"
#include "XVersion.h"

class XStorable;

class XStream {
public:
    virtual ~XStream() = default;

    void Write8(UInt8 value);
    void Write32(UInt32 value);
    // A count of items as Write32; XException kErrTooLarge (naming `what`)
    // when it does not fit in 32 bits.
    void WriteCount(size_t count, const char* what);
    void Write64S(SInt64 value);
    void WriteFloat32(float value);
    void WriteFloat64S(double value);
    void WriteString(const XString& text);
    void WriteARGB32(UInt32 argb);
    void WriteBuffer8(const void* data, size_t size);
    void WriteVersion(XVersion version);
    // The whole object: its class version word, then its fields.
    void WriteObject(const XStorable& object, UInt32 options = 0);

    UInt8 Read8();
    UInt32 Read32();
    SInt64 Read64S();
    float ReadFloat32();
    double ReadFloat64S();
    XString ReadString();
    UInt32 ReadARGB32();
    void ReadBuffer8(void* data, size_t size);
    XVersion ReadVersion();
    // Builds the registered class the stream names and reads it.
    std::unique_ptr<XStorable> ReadObject(UInt32 options = 0);
    template <class T>
    std::unique_ptr<T> ReadObjectAs(UInt32 options = 0);

    // Reads a count of items that each take at least `minItemBytes` in the
    // stream, refusing counts that cannot fit in what remains.
    UInt32 ReadCount(size_t minItemBytes);
    // Throws unless `bytes` more bytes remain.
    void Require(UInt64 bytes) const;

    virtual UInt64 GetRemaining() const = 0;
    virtual UInt64 GetPosition() const = 0;

protected:
    virtual void WriteBytes(const void* data, size_t size) = 0;
    virtual void ReadBytes(void* data, size_t size) = 0;

private:
    int itsObjectDepth = 0;
};

template <class T>
std::unique_ptr<T> XStream::ReadObjectAs(UInt32 options) {
    std::unique_ptr<XStorable> object = ReadObject(options);
    if (auto* typed = dynamic_cast<T*>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    return nullptr;
}
