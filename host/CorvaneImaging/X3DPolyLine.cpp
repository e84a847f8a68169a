/*
 * Writes and reads a polyline's graph and colour as a stream. Nodes and lines are written in list
 * order. Reading collects everything into local lists and hands them to Assign, which checks the
 * IDs and lines and rebuilds each node's line list before the current graph is replaced.
 */
#include "X3DPolyLine.h"

#include "XException.h"

std::unique_ptr<XStorable> X3DPolyLine::Clone() const { return std::make_unique<X3DPolyLine>(*this); }

UInt64 X3DPolyLine::GetStreamUsage() const {
    // The version, next node ID, colour and node count take four bytes each. Then come 16 bytes
    // per node, four for the line count and eight per line, so two nodes and one line take 60
    // bytes.
    return 4 + 4 + 4 + 4 + kNodeBytes * GetNodeCount() + 4 + kLineBytes * GetLineCount();
}

void X3DPolyLine::WriteStream2(XStream& stream, UInt32) const {
    stream.WriteVersion(kVersion);
    stream.Write32(GetNextNodeID());
    stream.WriteARGB32(itsColour.GetARGB32());
    stream.WriteCount(GetNodeCount(), "the node count of a polyline");
    for (const Node& node : GetNodes()) {
        stream.Write32(node.GetID());
        // Coordinates are written as their 32-bit patterns, so -1 is stored as 0xFFFFFFFF and read
        // back as -1.
        stream.Write32(static_cast<UInt32>(node.GetPoint().x));
        stream.Write32(static_cast<UInt32>(node.GetPoint().y));
        stream.Write32(static_cast<UInt32>(node.GetPoint().z));
    }
    stream.WriteCount(GetLineCount(), "the line count of a polyline");
    for (const Line& line : GetLines()) {
        stream.Write32(line.itsFirst);
        stream.Write32(line.itsSecond);
    }
}

void X3DPolyLine::ReadStream2(XStream& stream, UInt32) {
    ReadCheckedClassVersion(stream, kVersion, kVersion.GetVersion());
    const UInt32 nextNodeID = stream.Read32();
    const XARGB32Colour colour = XARGB32Colour::FromARGB32(stream.ReadARGB32());

    std::vector<Node> nodes(stream.ReadCount(kNodeBytes));
    for (Node& node : nodes) {
        const UInt32 id = stream.Read32();
        const SInt32 x = static_cast<SInt32>(stream.Read32());
        const SInt32 y = static_cast<SInt32>(stream.Read32());
        const SInt32 z = static_cast<SInt32>(stream.Read32());
        node = Node(X3DPoint(x, y, z), id);
    }
    std::vector<Line> lines(stream.ReadCount(kLineBytes));
    for (Line& line : lines) {
        line.itsFirst = stream.Read32();
        line.itsSecond = stream.Read32();
    }
    if (!Assign(nodes, lines, nextNodeID))
        throw XException(kErrStreamCorrupt, "polyline nodes or lines are inconsistent");
    // The colour is set only after Assign has accepted the graph, so a throw leaves the colour
    // unchanged as well.
    itsColour = colour;
}

bool X3DPolyLine::operator==(const X3DPolyLine& other) const {
    return X3DPolyLineT::operator==(other) && itsColour == other.itsColour;
}
