/*
 * Primitive values are written and read as their raw in-memory bytes through the WriteBytes and
 * ReadBytes hooks, with lengths and counts stored as 32-bit words before their data. Reads that
 * size an allocation call Require first. ReadObject counts how deeply objects nest and hands each
 * one to the class registry after its version word.
 */
#include "XStream.h"

#include <bit>
#include <cstring>
#include <fmt/format.h>

#include "XNarrow.h"

#include "XClassRegistry.h"
#include "XException.h"
#include "XStorable.h"

// Raw byte copies match the little-endian encoding only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "streams assume a little-endian machine");

namespace {
// Objects nest (a session holds objects holding geometry); a damaged stream
// must not be able to nest them without bound.
constexpr int kMaxObjectDepth = 64;

struct DepthGuard {
    int& depth;
    // The guard undoes its own increment before throwing, since a destructor does not run for a
    // constructor that throws; the 65th nested object fails.
    explicit DepthGuard(int& d) : depth(d) {
        if (++depth > kMaxObjectDepth) {
            --depth;
            throw XException(kErrStreamCorrupt, "objects nested too deeply");
        }
    }
    ~DepthGuard() { --depth; }
};
}  // namespace

void XStream::Write8(UInt8 value) { WriteBytes(&value, 1); }
void XStream::Write32(UInt32 value) { WriteBytes(&value, 4); }
void XStream::Write64S(SInt64 value) { WriteBytes(&value, 8); }
void XStream::WriteFloat32(float value) { WriteBytes(&value, 4); }
void XStream::WriteFloat64S(double value) { WriteBytes(&value, 8); }
void XStream::WriteARGB32(UInt32 argb) { Write32(argb); }
void XStream::WriteBuffer8(const void* data, size_t size) { WriteBytes(data, size); }
void XStream::WriteVersion(XVersion version) { Write32(version.GetWord()); }

void XStream::WriteCount(size_t count, const char* what) { Write32(XNarrow<UInt32>(count, what)); }

void XStream::WriteString(const XString& text) {
    WriteCount(text.size(), "the length of a text");
    WriteBytes(text.data(), text.size());
}

void XStream::WriteObject(const XStorable& object, UInt32 options) { object.WriteStream(*this, options); }

UInt8 XStream::Read8() {
    UInt8 v;
    ReadBytes(&v, 1);
    return v;
}
UInt32 XStream::Read32() {
    UInt32 v;
    ReadBytes(&v, 4);
    return v;
}
SInt64 XStream::Read64S() {
    SInt64 v;
    ReadBytes(&v, 8);
    return v;
}
float XStream::ReadFloat32() {
    float v;
    ReadBytes(&v, 4);
    return v;
}
double XStream::ReadFloat64S() {
    double v;
    ReadBytes(&v, 8);
    return v;
}
UInt32 XStream::ReadARGB32() { return Read32(); }
void XStream::ReadBuffer8(void* data, size_t size) { ReadBytes(data, size); }
XVersion XStream::ReadVersion() { return XVersion::FromWord(Read32()); }

XString XStream::ReadString() {
    UInt32 length = Read32();
    // Checked before the string is allocated, so a damaged length such as 4000000000 throws
    // instead of reserving gigabytes.
    Require(length);
    XString text(length, '\0');
    ReadBytes(text.data(), length);
    return text;
}

void XStream::Require(UInt64 bytes) const {
    if (bytes > GetRemaining())
        throw XException(kErrStreamCorrupt,
                         XString(fmt::format("needs {} bytes at offset {}, {} remain", bytes, GetPosition(),
                                             GetRemaining())));
}

UInt32 XStream::ReadCount(size_t minItemBytes) {
    UInt32 count = Read32();
    // Computed in 64 bits: for example, 1000 items of at least 12 bytes need 12000 bytes left, and
    // a minItemBytes of 0 counts as 1.
    Require(static_cast<UInt64>(count) * (minItemBytes ? minItemBytes : 1));
    return count;
}

std::unique_ptr<XStorable> XStream::ReadObject(UInt32 options) {
    DepthGuard guard(itsObjectDepth);
    XVersion version = ReadVersion();
    return XClassRegistry::Get().ReadObject(*this, version, options);
}
