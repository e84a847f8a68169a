/*
 * Builds, copies and streams a measurement object that holds one region. The base object's part is
 * written and read first, then this class's version word, then the region, and reading must follow
 * that same order.
 */
#include "XRegionMeasurementObject.h"

#include "CorvaneInternalError.h"
#include "XSourceData.h"

XRegionMeasurementObject::XRegionMeasurementObject(SInt32 id, const XString& name, const X3DRegion& region)
    : XMeasurementObject(id, name), itsRegion(region) {
    XAssertAt(!region.IsEmpty(), "XRegionMeasurementObject", 59);
}

XRegionMeasurementObject::XRegionMeasurementObject(XStream& stream, UInt32 options) {
    XRegionMeasurementObject::ReadStream2(stream, options);
}

std::unique_ptr<XStorable> XRegionMeasurementObject::Clone() const {
    return std::make_unique<XRegionMeasurementObject>(*this);
}

UInt32 XRegionMeasurementObject::GetSourceDataType() const { return kSourceDataVolume; }

void XRegionMeasurementObject::WriteStream2(XStream& stream, UInt32 options) const {
    XMeasurementObject::WriteStream2(stream, options);
    stream.WriteVersion(kVersion);
    itsRegion.WriteStream2(stream, 0);
}

void XRegionMeasurementObject::ReadStream2(XStream& stream, UInt32 options) {
    XMeasurementObject::ReadStream2(stream, options);
    ReadClassPartVersion(stream, kVersion);
    X3DRegion region;
    region.ReadStream2(stream, 0);
    // The region is read into a local and moved in only after it is fully read, so a read that
    // throws leaves itsRegion as it was.
    itsRegion = std::move(region);
}
