/*
 * Declares the number sample. Its stored size is the base's usage plus 4 bytes for the version
 * word and 8 for the 64-bit value, which WriteStream2 appends in that order.
 */
#pragma once
// A stored sample holding one number (a calibration value, for example).
#include "XDataSample.h"

class XDataFloat : public XDataSample {
public:
    static constexpr XVersion kVersion{602, 0};

    // The value defaults to 0.0 and is set without marking the sample changed; only SetValue and
    // Copy mark it.
    explicit XDataFloat(const XString& name = kEmptyString, double value = 0.0) : XDataSample(name), itsValue(value) {}

    XVersion GetVersion() const override { return kVersion; }
    double GetValue() const { return itsValue; }
    void SetValue(double value);

    void Copy(const XDataSample& source, UInt32 purpose) override;
    UInt64 GetStreamUsage() const override { return XDataSample::GetStreamUsage() + 4 + 8; }
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

private:
    double itsValue;
};
