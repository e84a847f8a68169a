#pragma once
// A plain folder sample: a named place for child samples (for example the
// "Measurement Sessions" folder under an image sample).
#include "XDataSample.h"

class XDataFolder : public XDataSample {
public:
    static constexpr XVersion kVersion{601, 0};
    // The folder under an image sample that holds its measurement sessions (child type 4).
    static constexpr const char* kMeasurementSessionsName = "Measurement Sessions";

    explicit XDataFolder(const XString& name = kEmptyString) : XDataSample(name) {}

    XVersion GetVersion() const override { return kVersion; }
    UInt64 GetStreamUsage() const override { return XDataSample::GetStreamUsage() + 4; }
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

    // The "Measurement Sessions" folder of a sample: found, or added when `create`.
    static UInt32 GetSessionsFolder(UInt32 sampleID, bool create);
};
