/*
 * Writes an object as its version word followed by its own fields; reading checks that the version
 * word names the expected class and is no newer than the reader knows.
 */
#include "XStorable.h"

#include "XException.h"

void XStorable::WriteStream(XStream& stream, UInt32 options) const {
    stream.WriteVersion(GetVersion());
    WriteStream2(stream, options);
}

XVersion XStorable::ReadClassVersion(XStream& stream, XVersion /*expected*/) { return stream.ReadVersion(); }

XVersion XStorable::ReadCheckedClassVersion(XStream& stream, XVersion expected, UInt16 newestVersion) {
    XVersion version = ReadClassVersion(stream, expected);
    if (!version.IsA(expected)) throw XException(kErrWrongClass);
    if (version.GetVersion() > newestVersion) throw XException(kErrVersionTooNew);
    return version;
}
