/*
 * Keeps one double in a sample. Setting it marks the sample changed. Copying takes the value only
 * from another number sample. The stored form adds a version word and the value after the base
 * part.
 */
#include "XDataFloat.h"

void XDataFloat::SetValue(double value) {
    itsValue = value;
    SampleChanged(1);
}

void XDataFloat::Copy(const XDataSample& source, UInt32 purpose) {
    if (&source == this) return;
    // A source of another class leaves the value as it was, and the base Copy below still takes
    // the name.
    if (auto* number = dynamic_cast<const XDataFloat*>(&source)) itsValue = number->itsValue;
    XDataSample::Copy(source, purpose);
}

void XDataFloat::WriteStream2(XStream& stream, UInt32 options) const {
    XDataSample::WriteStream2(stream, options);
    stream.WriteVersion(kVersion);
    stream.WriteFloat64S(itsValue);
}

void XDataFloat::ReadStream2(XStream& stream, UInt32 options) {
    XDataSample::ReadStream2(stream, options);
    ReadCheckedClassVersion(stream, kVersion, 0);
    itsValue = stream.ReadFloat64S();
}
