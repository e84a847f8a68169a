#pragma once
// The base of every sample kept in the sample library: a named, stored,
// speaking object. Subclasses add their data and stored form.
#include <memory>

#include "XSpeaker.h"
#include "XStorable.h"
#include "XString.h"

class XDataSample : public XSpeaker, public XStorable {
public:
    static constexpr XVersion kVersion{600, 0};

    explicit XDataSample(const XString& name = kEmptyString);
    ~XDataSample() override = default;

    XVersion GetVersion() const override { return kVersion; }

    const XString& GetName() const { return itsName; }
    virtual void SetName(const XString& name);

    // The sample's ID in its library (0 while it is not in one).
    UInt32 GetID() const { return itsID; }
    void SetID(UInt32 id) { itsID = id; }

    // A new sample of the same class, with the empty name, then Copy from this one.
    virtual std::unique_ptr<XDataSample> Duplicate(UInt32 purpose) const;
    // Copies the source's data into this sample; the base copies the name.
    virtual void Copy(const XDataSample& source, UInt32 purpose);
    // Marks the sample changed (the library stores it when its accessor commits).
    virtual void SampleChanged(UInt32 flags);
    bool HasChanged() const { return itsChanged; }
    void ClearChangeFlags() { itsChanged = false; }
    // Makes any deferred data resident.
    virtual void FetchAllRowData() {}

    std::unique_ptr<XStorable> Clone() const override;
    UInt64 GetStreamUsage() const override;
    // The sample base part: its own version word, then the name.
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

private:
    XString itsName;
    UInt32 itsID = 0;
    bool itsChanged = false;
};
