#include "XArithmeticOutput.h"

XArithmeticOutput::XArithmeticOutput(const XString& name)
    : itsSession(std::make_unique<XDataMeasurementSession>(name)) {}

void XArithmeticOutput::AddCopy(const XMeasurementObject& object) {
    std::unique_ptr<XMeasurementObject> copy = object.CloneObject();
    Add(*copy);
}

void XArithmeticOutput::Add(XMeasurementObject& object) {
    object.SetID(SInt32(itsNextID++));
    itsSession->AddRow(object);
}
