/*
 * Extends the polyline with per-node timepoint and position vectors, kept index-aligned with the
 * node list through streaming, appending, inserting and deleting. Writing stores the polyline,
 * then a version, then all timepoints, then the positions as truncated 64-bit integers. Reading
 * fills a temporary track and moves it into place at the end. AddNodeInTimeOrder places a new node
 * with a linear scan of the timepoints and rewires the lines so the node joins its neighbours in
 * time.
 */
#include "X3DTrack.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "CorvaneInternalError.h"
#include "XException.h"

namespace {
// A position coordinate as stored: truncated toward zero; values beyond the
// 64-bit range (and NaN, stored as 0) are pinned so the conversion is defined.
SInt64 TruncateToSInt64(float value) {
    // 9.2233720e18f is about 2^63. Comparing against it before the cast keeps the conversion
    // defined. Ordinary values truncate, so 3.7 stores 3 and -3.7 stores -3.
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720e18f) return INT64_MAX;
    if (value <= -9.2233720e18f) return INT64_MIN;
    return static_cast<SInt64>(value);
}
}  // namespace

std::unique_ptr<XStorable> X3DTrack::Clone() const { return std::make_unique<X3DTrack>(*this); }

UInt64 X3DTrack::GetStreamUsage() const {
    return X3DPolyLine::GetStreamUsage() + 4 * (itsTimepoints.size() + 3 * itsPositions.size());
}

void X3DTrack::WriteStream2(XStream& stream, UInt32 options) const {
    X3DPolyLine::WriteStream2(stream, options);
    stream.WriteVersion(kVersion);
    for (UInt32 timepoint : itsTimepoints) stream.Write32(timepoint);
    for (const X3DPointF& position : itsPositions) {
        stream.Write64S(TruncateToSInt64(position.x));
        stream.Write64S(TruncateToSInt64(position.y));
        stream.Write64S(TruncateToSInt64(position.z));
    }
}

void X3DTrack::ReadStream2(XStream& stream, UInt32 options) {
    // The read goes into a temporary, so an exception partway through leaves *this as it was.
    X3DTrack read;
    read.X3DPolyLine::ReadStream2(stream, options);
    // The version follows the polyline part, matching the order used when writing.
    ReadCheckedClassVersion(stream, kVersion, kVersion.GetVersion());
    const size_t count = read.GetNodeCount();
    // Each node needs 4 bytes of timepoint and 3×8 bytes of position, 28 in all, so 10 nodes need
    // 280 bytes. The size is checked before reserving.
    stream.Require(UInt64(count) * (4 + 3 * 8));
    read.itsTimepoints.reserve(count);
    read.itsPositions.reserve(count);
    for (size_t i = 0; i < count; ++i) read.itsTimepoints.push_back(stream.Read32());
    for (size_t i = 0; i < count; ++i) {
        // Positions are read back as float, so large integers lose precision.
        const float x = static_cast<float>(stream.Read64S());
        const float y = static_cast<float>(stream.Read64S());
        const float z = static_cast<float>(stream.Read64S());
        read.itsPositions.emplace_back(x, y, z);
    }
    *this = std::move(read);
}

UInt32 X3DTrack::AddNode(const X3DPoint& point) {
    const UInt32 id = X3DPolyLine::AddNode(point);
    // The new entries stay in step with the node that the base class has just appended.
    itsTimepoints.push_back(0);
    itsPositions.emplace_back(float(point.x), float(point.y), float(point.z));
    return id;
}

UInt32 X3DTrack::AddNodeInTimeOrder(const X3DPoint& point, UInt32 timepoint, const X3DPointF& position) {
    // The first node has no neighbour to join.
    if (itsTimepoints.empty()) {
        const UInt32 id = X3DPolyLine::AddNode(point);
        itsTimepoints.push_back(timepoint);
        itsPositions.push_back(position);
        return id;
    }
    // The before node is the last whose timepoint is not after `timepoint`;
    // the after node is the first whose timepoint is.
    size_t before = kNoNode, after = kNoNode;
    // For example, timepoints [1,2,2,5] and a new timepoint 2 give before=2 and after=3.
    for (size_t i = 0; i < itsTimepoints.size(); ++i) {
        if (itsTimepoints[i] > timepoint) {
            after = i;
            break;
        }
        before = i;
    }
    // When no timepoint is later, the node is appended and linked to the last node. before is set
    // here because the list is not empty.
    if (after == kNoNode) {
        const UInt32 beforeID = GetNode(before).GetID();
        const UInt32 id = X3DPolyLine::AddNode(point);
        itsTimepoints.push_back(timepoint);
        itsPositions.push_back(position);
        AddLine(id, beforeID);
        return id;
    }
    const UInt32 afterID = GetNode(after).GetID();
    Node node = GenerateNode(point);
    const UInt32 id = node.GetID();
    // The new node takes the slot at the after index, and the side vectors are inserted at the
    // same index.
    InsertNode(after, std::move(node));
    itsTimepoints.insert(itsTimepoints.begin() + static_cast<ptrdiff_t>(after), timepoint);
    itsPositions.insert(itsPositions.begin() + static_cast<ptrdiff_t>(after), position);
    // Between two nodes, the new node is spliced in by linking before to new and new to after,
    // then dropping the old before–after line.
    if (before != kNoNode) {
        const UInt32 beforeID = GetNode(before).GetID();
        AddLine(beforeID, id);
        AddLine(id, afterID);
        DeleteLine(beforeID, afterID);
    } else {
        // A new earliest node gets only a line to the former first node.
        AddLine(id, afterID);
    }
    return id;
}

bool X3DTrack::DeleteNode(UInt32 id) {
    const auto& nodes = GetNodes();
    auto nit = std::find_if(nodes.begin(), nodes.end(), [id](const Node& node) { return node.GetID() == id; });
    XAssertAt(nit != nodes.end(), "X3DTrack", 297);
    if (nit == nodes.end()) return false;
    // The index is taken from the node list before the base class removes the node, so the side
    // vectors lose the matching entries.
    const ptrdiff_t index = nit - nodes.begin();
    itsTimepoints.erase(itsTimepoints.begin() + index);
    itsPositions.erase(itsPositions.begin() + index);
    return X3DPolyLine::DeleteNode(id);
}

std::vector<UInt32> X3DTrack::GetSortedTimepoints() const {
    std::vector<UInt32> sorted = itsTimepoints;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::vector<X3DPointF> X3DTrack::GetPositionsInTimeOrder() const {
    // emplace never overwrites, so the map keeps the first position for each timepoint and
    // iterates in ascending timepoint order. For example, timepoints [3,1,3] with positions
    // [a,b,c] give [b,a].
    std::map<UInt32, X3DPointF> firstAt;
    for (size_t i = 0; i < itsTimepoints.size() && i < itsPositions.size(); ++i)
        firstAt.emplace(itsTimepoints[i], itsPositions[i]);
    std::vector<X3DPointF> positions;
    positions.reserve(firstAt.size());
    for (const auto& [timepoint, position] : firstAt) positions.push_back(position);
    return positions;
}

bool X3DTrack::operator==(const X3DTrack& other) const {
    // Tracks are equal only when the polyline, the timepoints and the positions all match, in
    // order.
    return X3DPolyLine::operator==(other) && itsTimepoints == other.itsTimepoints &&
           itsPositions == other.itsPositions;
}
