#pragma once
// A stored polyline of voxel points with a colour of its own.
//
// Stream form (WriteStream2): version word (110, 0); next node ID; colour
// (ARGB32); node count, then per node its ID and x, y, z (32-bit each); line
// count, then per line the IDs of its first and second node. The node line
// lists are not stored: they follow from the lines.
#include "X3DPolyLineT.h"
#include "XARGB32Colour.h"
#include "XStorable.h"

class X3DPolyLine : public XStorable, public X3DPolyLineT<X3DPoint> {
public:
    static constexpr XVersion kVersion{110, 0};

    X3DPolyLine() = default;
    X3DPolyLine(const X3DPolyLine&) = default;
    X3DPolyLine(X3DPolyLine&&) noexcept = default;
    X3DPolyLine& operator=(const X3DPolyLine&) = default;
    X3DPolyLine& operator=(X3DPolyLine&&) noexcept = default;
    ~X3DPolyLine() override = default;

    const XARGB32Colour& GetColour() const { return itsColour; }
    void SetColour(const XARGB32Colour& colour) { itsColour = colour; }

    XVersion GetVersion() const override { return kVersion; }
    std::unique_ptr<XStorable> Clone() const override;
    UInt64 GetStreamUsage() const override;
    // Reads the whole polyline or, on a damaged stream, throws and keeps the old one.
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

    bool operator==(const X3DPolyLine& other) const;

    // Bytes a node and a line take in the stream.
    static constexpr UInt64 kNodeBytes = 16;
    static constexpr UInt64 kLineBytes = 8;

private:
    XARGB32Colour itsColour;
};
