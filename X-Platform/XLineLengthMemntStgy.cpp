#include "XLineLengthMemntStgy.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "XLineMeasurementObject.h"
#include "XProgress.h"

namespace {
// Node list indices of each node's neighbours, in the node's line order.
std::vector<std::vector<size_t>> NeighbourIndices(const X3DPolyLine& line) {
    std::vector<std::vector<size_t>> neighbours(line.GetNodeCount());
    for (size_t i = 0; i < line.GetNodeCount(); ++i)
        for (UInt32 id : line.GetNode(i).GetConnectedIDs()) neighbours[i].push_back(line.GetNodeIndex(id));
    return neighbours;
}

double SegmentLength(const X3DPoint& a, const X3DPoint& b, double X, double Y, double Z) {
    const double dx = double(SInt64(b.x) - a.x) * X, dy = double(SInt64(b.y) - a.y) * Y,
                 dz = double(SInt64(b.z) - a.z) * Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Segments walked between looks at the progress: the search is exhaustive, so
// a line of many loops takes long, and must show it and stop on Ctrl-C.
constexpr UInt32 kStepsPerCheck = 4096;

// The depth-first search over simple paths from one node, with an explicit stack.
double LongestPath(const X3DPolyLine& line, const std::vector<std::vector<size_t>>& neighbours, size_t start,
                   double X, double Y, double Z, XProgress* progress) {
    struct Frame {
        size_t node;
        size_t parent;  // the node just come from, or none
        size_t nextNeighbour;
        double length;
    };
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<bool> onPath(line.GetNodeCount(), false);
    std::vector<Frame> stack{{start, kNone, 0, 0.0}};
    onPath[start] = true;
    double best = 0.0;
    UInt32 steps = 0;
    while (!stack.empty()) {
        if (++steps == kStepsPerCheck) {
            steps = 0;
            // No step is added: the bar redraws and Ctrl-C is heard.
            if (progress) progress->Increment(0);
            else XProgress::CheckInterrupt();
        }
        Frame& frame = stack.back();
        best = std::max(best, frame.length);
        if (frame.nextNeighbour == neighbours[frame.node].size()) {
            onPath[frame.node] = false;
            stack.pop_back();
            continue;
        }
        const size_t next = neighbours[frame.node][frame.nextNeighbour++];
        if (next == frame.parent) continue;
        const double length =
            frame.length + SegmentLength(line.GetNode(frame.node).GetPoint(), line.GetNode(next).GetPoint(), X, Y, Z);
        if (onPath[next]) {  // a cycle: the path ends on the closing segment
            best = std::max(best, length);
            continue;
        }
        onPath[next] = true;
        stack.push_back({next, frame.node, 0, length});
    }
    return best;
}
}  // namespace

double XLineLengthMemntStgy::LongestPathFrom(const X3DPolyLine& line, size_t start, double X, double Y, double Z) {
    if (start >= line.GetNodeCount()) return 0.0;
    return LongestPath(line, NeighbourIndices(line), start, X, Y, Z, nullptr);
}

void XLineLengthMemntStgy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    const X3DPolyLine line = dynamic_cast<XLineMeasurementObject&>(object).GetPolyLine();
    double X, Y, Z;
    context.GetCalibration(X, Y, Z);

    double total = 0, calibratedTotal = 0;
    for (const X3DPolyLine::Line& segment : line.GetLines()) {
        const X3DPoint& a = line.FindNode(segment.itsFirst)->GetPoint();
        const X3DPoint& b = line.FindNode(segment.itsSecond)->GetPoint();
        // 64-bit squares: coordinates far apart would overflow 32 bits.
        const SInt64 dx = SInt64(b.x) - a.x, dy = SInt64(b.y) - a.y, dz = SInt64(b.z) - a.z;
        total += std::sqrt(double(dx * dx + dy * dy + dz * dz));
        calibratedTotal += SegmentLength(a, b, X, Y, Z);
    }
    object.SetValue(total, "Total Length");
    object.SetValue(calibratedTotal, "Total Calibrated Length");

    const auto& nodes = line.GetNodes();
    if (std::none_of(nodes.begin(), nodes.end(), [](const auto& node) { return node.GetLineCount() > 2; })) return;

    const auto neighbours = NeighbourIndices(line);
    XProgress progress(UInt32(nodes.size()), 3, 2000, false);
    double longest = 0, calibratedLongest = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        longest = std::max(longest, LongestPath(line, neighbours, i, 1, 1, 1, &progress));
        calibratedLongest = std::max(calibratedLongest, LongestPath(line, neighbours, i, X, Y, Z, &progress));
        progress.Increment();
    }
    object.SetValue(longest, "Longest Length");
    object.SetValue(calibratedLongest, "Calibrated Longest Length");
}
