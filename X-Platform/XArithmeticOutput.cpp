#include "XArithmeticOutput.h"

XArithmeticOutput::XArithmeticOutput(const XString& name)
    : itsSession(std::make_unique<XDataMeasurementSession>(name)) {}

void XArithmeticOutput::AddCopy(const XMeasurementObject& object) {
    // The session keeps a copy of its own: the object's, given the next ID there.
    const size_t row = itsSession->AddRow(object);
    itsSession->GetRow(row)->SetID(SInt32(itsNextID++));
}

void XArithmeticOutput::Add(XMeasurementObject& object) {
    object.SetID(SInt32(itsNextID++));
    itsSession->AddRow(object);
}
