#pragma once
// A measured region: a set of voxels. Its class part is the version word
// (12107, 0) followed by the region's stream form.
#include "X3DRegion.h"
#include "XMeasurementObject.h"

class XRegionMeasurementObject : public XMeasurementObject {
public:
    static constexpr XVersion kVersion{12107, 0};

    XRegionMeasurementObject() = default;
    // A copy of `region`, which must not be empty.
    XRegionMeasurementObject(SInt32 id, const XString& name, const X3DRegion& region);
    // A lone copy (see XMeasurementObject).
    XRegionMeasurementObject(const XRegionMeasurementObject&) = default;
    // Reads a whole object whose outer version word has been read.
    XRegionMeasurementObject(XStream& stream, UInt32 options);

    XVersion GetVersion() const override { return kVersion; }
    std::unique_ptr<XStorable> Clone() const override;
    UInt64 GetStreamUsage() const override { return itsRegion.GetStreamUsage() + 4; }
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;
    // Decodes the region's mask when it was read from a stream and not yet
    // asked for: a session read for its table decodes no mask.
    void FetchData() override { itsRegion.GetMaskVolume(); }
    UInt32 GetSourceDataType() const override;

    const X3DRegion& GetRegion() const { return itsRegion; }
    void SetRegion(const X3DRegion& region) { itsRegion = region; }

private:
    X3DRegion itsRegion;
};
