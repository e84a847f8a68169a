#include "XArithmeticOutput.h"

#include "XNarrow.h"

XArithmeticOutput::XArithmeticOutput(const XString& name)
    : itsSession(std::make_unique<XDataMeasurementSession>(name)) {}

void XArithmeticOutput::AddCopy(const XMeasurementObject& object) {
    // The session keeps a copy of its own: the object's, given the next ID
    // there before it is added, so that the session's ID counter passes it.
    std::unique_ptr<XMeasurementObject> copy = object.CloneObject();
    copy->SetID(XNarrow<SInt32>(itsNextID++, "an object ID"));
    itsSession->AddRow(*copy);
}

void XArithmeticOutput::Add(XMeasurementObject& object) {
    object.SetID(XNarrow<SInt32>(itsNextID++, "an object ID"));
    itsSession->AddRow(object);
}
