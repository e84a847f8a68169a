#pragma once
// A measured track: a polyline through time. Its class part is the version
// word (12110, 0) followed by the track's stream form.
#include "X3DTrack.h"
#include "XLineMeasurementObject.h"

class XTrackMeasurementObject : public XLineMeasurementObject {
public:
    static constexpr XVersion kVersion{12110, 0};

    XTrackMeasurementObject() = default;
    // A copy of `track` (which must not be empty), coloured as the track.
    XTrackMeasurementObject(SInt32 id, const XString& name, const X3DTrack& track);
    // A lone copy (see XMeasurementObject).
    XTrackMeasurementObject(const XTrackMeasurementObject&) = default;
    // Reads a whole object whose outer version word has been read.
    XTrackMeasurementObject(XStream& stream, UInt32 options);

    XVersion GetVersion() const override { return kVersion; }
    std::unique_ptr<XStorable> Clone() const override;
    UInt64 GetStreamUsage() const override { return itsTrack.GetStreamUsage() + 4; }
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;
    UInt32 GetSourceDataType() const override;
    // Sets the object's and the track's colour.
    void SetColour(const XARGB32Colour& colour) override;

    const X3DPolyLine& GetPolyLine() const override { return itsTrack; }
    X3DPolyLine& GetPolyLine() override { return itsTrack; }
    const X3DTrack& GetTrack() const { return itsTrack; }
    X3DTrack& GetTrack() { return itsTrack; }

private:
    X3DTrack itsTrack;
};
