/*
 * Wraps a copy of a polyline as a line measurement object and keeps the object's colour and the
 * polyline's colour equal; the constructor, SetColour and ReadStream2 each copy one to the other.
 * Streaming writes the base part first, then this class's version, then the polyline.
 */
#include "XPolyLineMeasurementObject.h"

#include "CorvaneInternalError.h"
#include "XSourceData.h"

XPolyLineMeasurementObject::XPolyLineMeasurementObject(SInt32 id, const XString& name, const X3DPolyLine& polyLine)
    : XLineMeasurementObject(id, name), itsPolyLine(polyLine) {
    XAssertAt(!polyLine.IsEmpty(), "XPolyLineMeasurementObject", 59);
    SetColour(itsPolyLine.GetColour());
}

XPolyLineMeasurementObject::XPolyLineMeasurementObject(XStream& stream, UInt32 options) {
    // The qualified call names this class's reader explicitly; inside a constructor no override
    // from a further derived class could run anyway.
    XPolyLineMeasurementObject::ReadStream2(stream, options);
}

std::unique_ptr<XStorable> XPolyLineMeasurementObject::Clone() const {
    return std::make_unique<XPolyLineMeasurementObject>(*this);
}

UInt32 XPolyLineMeasurementObject::GetSourceDataType() const { return kSourceDataPolyLine; }

void XPolyLineMeasurementObject::SetColour(const XARGB32Colour& colour) {
    XLineMeasurementObject::SetColour(colour);
    itsPolyLine.SetColour(colour);
}

void XPolyLineMeasurementObject::WriteStream2(XStream& stream, UInt32 options) const {
    XLineMeasurementObject::WriteStream2(stream, options);
    stream.WriteVersion(kVersion);
    itsPolyLine.WriteStream2(stream, 0);
}

void XPolyLineMeasurementObject::ReadStream2(XStream& stream, UInt32 options) {
    XLineMeasurementObject::ReadStream2(stream, options);
    ReadClassPartVersion(stream, kVersion);
    itsPolyLine.ReadStream2(stream, 0);
    // The object's colour (stored, or the default for old data) is the polyline's too.
    itsPolyLine.SetColour(GetColour());
}
