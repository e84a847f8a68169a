/*
 * A line measurement object that owns a copy of a track. It keeps the track's colour equal to the
 * object's through construction, colour changes and stream reading.
 */
#include "XTrackMeasurementObject.h"

#include "CorvaneInternalError.h"
#include "XSourceData.h"

XTrackMeasurementObject::XTrackMeasurementObject(SInt32 id, const XString& name, const X3DTrack& track)
    : XLineMeasurementObject(id, name), itsTrack(track) {
    XAssertAt(!itsTrack.IsEmpty(), "XTrackMeasurementObject", 49);
    // Takes the track's colour and, through this class's override, writes it back to the track as
    // well.
    SetColour(itsTrack.GetColour());
}

XTrackMeasurementObject::XTrackMeasurementObject(XStream& stream, UInt32 options) {
    // The qualified call runs this class's reader directly, without virtual dispatch.
    XTrackMeasurementObject::ReadStream2(stream, options);
}

std::unique_ptr<XStorable> XTrackMeasurementObject::Clone() const {
    return std::make_unique<XTrackMeasurementObject>(*this);
}

UInt32 XTrackMeasurementObject::GetSourceDataType() const { return kSourceDataTrack; }

void XTrackMeasurementObject::SetColour(const XARGB32Colour& colour) {
    XLineMeasurementObject::SetColour(colour);
    itsTrack.SetColour(colour);
}

void XTrackMeasurementObject::WriteStream2(XStream& stream, UInt32 options) const {
    XLineMeasurementObject::WriteStream2(stream, options);
    // The order is base part, then version word, then track; ReadStream2 reads them in that same
    // order.
    stream.WriteVersion(kVersion);
    itsTrack.WriteStream2(stream, 0);
}

void XTrackMeasurementObject::ReadStream2(XStream& stream, UInt32 options) {
    XLineMeasurementObject::ReadStream2(stream, options);
    ReadClassPartVersion(stream, kVersion);
    itsTrack.ReadStream2(stream, 0);
    // The object's colour (stored, or the default for old data) is the track's too.
    itsTrack.SetColour(GetColour());
}
