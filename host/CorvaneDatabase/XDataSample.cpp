/*
 * Implements the sample base: its name, a change flag, and duplication. Duplicate asks the class
 * registry for a default object of this sample's stored class and lets the virtual Copy fill it.
 * Subclass stream methods call the base first, so the base version word and the name lead every
 * stored sample.
 */
#include "XDataSample.h"

#include "XClassRegistry.h"
#include "XException.h"

XDataSample::XDataSample(const XString& name) : itsName(name) {}

void XDataSample::SetName(const XString& name) {
    itsName = name;
    SampleChanged(1);
}

std::unique_ptr<XDataSample> XDataSample::Duplicate(UInt32 purpose) const {
    // The class comes from this sample's version, so a subclass gets a fresh object of its own
    // class. The pointer is released only after the cast succeeds, so a wrong class is freed by
    // made as the exception leaves.
    std::unique_ptr<XStorable> made = XClassRegistry::Get().Create(GetVersion().GetClass());
    auto* sample = dynamic_cast<XDataSample*>(made.get());
    if (!sample) throw XException(kErrWrongClass, "the sample's class has no creator");
    made.release();
    std::unique_ptr<XDataSample> copy(sample);
    copy->Copy(*this, purpose);
    return copy;
}

void XDataSample::Copy(const XDataSample& source, UInt32) {
    // Copying onto itself does nothing and leaves the change flag alone.
    if (&source == this) return;
    itsName = source.itsName;
    SampleChanged(1);
}

void XDataSample::SampleChanged(UInt32) { itsChanged = true; }

std::unique_ptr<XStorable> XDataSample::Clone() const { return Duplicate(0); }

UInt64 XDataSample::GetStreamUsage() const { return 4 + 4 + itsName.size(); }

void XDataSample::WriteStream2(XStream& stream, UInt32) const {
    stream.WriteVersion(kVersion);
    stream.WriteString(itsName);
}

void XDataSample::ReadStream2(XStream& stream, UInt32) {
    ReadCheckedClassVersion(stream, kVersion, 0);
    itsName = stream.ReadString();
}
