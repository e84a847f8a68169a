#pragma once
// A measured 3D polyline. Its class part is the version word (12108, 0)
// followed by the polyline's stream form.
#include "X3DPolyLine.h"
#include "XLineMeasurementObject.h"

class XPolyLineMeasurementObject : public XLineMeasurementObject {
public:
    static constexpr XVersion kVersion{12108, 0};

    XPolyLineMeasurementObject() = default;
    // A copy of `polyLine` (which must not be empty), coloured as the polyline.
    XPolyLineMeasurementObject(SInt32 id, const XString& name, const X3DPolyLine& polyLine);
    // A lone copy (see XMeasurementObject).
    XPolyLineMeasurementObject(const XPolyLineMeasurementObject&) = default;
    // Reads a whole object whose outer version word has been read.
    XPolyLineMeasurementObject(XStream& stream, UInt32 options);

    XVersion GetVersion() const override { return kVersion; }
    std::unique_ptr<XStorable> Clone() const override;
    UInt64 GetStreamUsage() const override { return itsPolyLine.GetStreamUsage() + 4; }
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;
    UInt32 GetSourceDataType() const override;
    // Sets the object's and the polyline's colour.
    void SetColour(const XARGB32Colour& colour) override;

    const X3DPolyLine& GetPolyLine() const override { return itsPolyLine; }
    X3DPolyLine& GetPolyLine() override { return itsPolyLine; }

private:
    X3DPolyLine itsPolyLine;
};
