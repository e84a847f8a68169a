#include "XLineLengthMemntStgy.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "XLineMeasurementObject.h"
#include "XProgress.h"

namespace {
// Node list indices by node ID (the first node of an ID, as GetNodeIndex finds it).
std::unordered_map<UInt32, size_t> IndexByID(const X3DPolyLine& line) {
    std::unordered_map<UInt32, size_t> index;
    index.reserve(line.GetNodeCount());
    for (size_t i = 0; i < line.GetNodeCount(); ++i) index.emplace(line.GetNode(i).GetID(), i);
    return index;
}

// Node list indices of each node's neighbours, in the node's line order; a
// connection to an absent node is left out.
std::vector<std::vector<size_t>> NeighbourIndices(const X3DPolyLine& line,
                                                  const std::unordered_map<UInt32, size_t>& index) {
    std::vector<std::vector<size_t>> neighbours(line.GetNodeCount());
    for (size_t i = 0; i < line.GetNodeCount(); ++i)
        for (UInt32 id : line.GetNode(i).GetConnectedIDs())
            if (auto it = index.find(id); it != index.end()) neighbours[i].push_back(it->second);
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

// True when the neighbour lists describe a forest: every connection listed
// from both ends exactly once, no node joined to itself, and no cycle. Any
// other shape is searched exhaustively.
bool IsForest(const std::vector<std::vector<size_t>>& neighbours) {
    std::vector<std::pair<size_t, size_t>> up, down;  // (lower, higher) from each end
    for (size_t i = 0; i < neighbours.size(); ++i)
        for (size_t j : neighbours[i]) {
            if (j == i) return false;
            (i < j ? up : down).push_back(i < j ? std::pair{i, j} : std::pair{j, i});
        }
    std::sort(up.begin(), up.end());
    std::sort(down.begin(), down.end());
    if (up != down || std::adjacent_find(up.begin(), up.end()) != up.end()) return false;
    std::vector<size_t> parent(neighbours.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    auto root = [&](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (auto [a, b] : up) {
        const size_t ra = root(a), rb = root(b);
        if (ra == rb) return false;
        parent[ra] = rb;
    }
    return true;
}

// The lengths of the paths from `start` to every node of its tree, each
// summed segment by segment from the start, as the exhaustive search sums
// them; `reached` lists the tree's nodes. The farthest node is returned.
size_t PathsFrom(const X3DPolyLine& line, const std::vector<std::vector<size_t>>& neighbours, size_t start,
                 double X, double Y, double Z, std::vector<double>& length, std::vector<size_t>& reached,
                 UInt32& steps) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    reached.clear();
    std::vector<std::pair<size_t, size_t>> stack{{start, kNone}};  // (node, the node come from)
    length[start] = 0.0;
    size_t farthest = start;
    while (!stack.empty()) {
        if (++steps == kStepsPerCheck) steps = 0, XProgress::CheckInterrupt();
        const auto [node, from] = stack.back();
        stack.pop_back();
        reached.push_back(node);
        if (length[node] > length[farthest]) farthest = node;
        for (size_t next : neighbours[node]) {
            if (next == from) continue;
            length[next] =
                length[node] + SegmentLength(line.GetNode(node).GetPoint(), line.GetNode(next).GetPoint(), X, Y, Z);
            stack.push_back({next, node});
        }
    }
    return farthest;
}

// True when every segment length is a whole number and their total is below
// 2^53: then every path length is exact, whatever the order of summing.
bool SumsAreExact(const X3DPolyLine& line, const std::vector<std::vector<size_t>>& neighbours, double X, double Y,
                  double Z) {
    double total = 0;
    for (size_t i = 0; i < neighbours.size(); ++i)
        for (size_t j : neighbours[i]) {
            const double segment = SegmentLength(line.GetNode(i).GetPoint(), line.GetNode(j).GetPoint(), X, Y, Z);
            if (segment != std::floor(segment)) return false;
            total += segment;
        }
    return total < 0x1p53;
}

// The longest simple path of a forest, the same value as the exhaustive
// search from every node. Per tree, the farthest node u from any node and the
// farthest node v from u end a longest path (two passes); a third pass from v
// gives every node's distance to the farther of u and v, which is its
// eccentricity. Path lengths are sums in walking order, so they may differ in
// the last bits between the two directions or between paths of equal length:
// unless every sum is exact, each node whose eccentricity lies within the
// rounding error of the longest is searched from as the exhaustive search does.
double LongestPathOfForest(const X3DPolyLine& line, const std::vector<std::vector<size_t>>& neighbours, double X,
                           double Y, double Z, XProgress& progress) {
    const size_t n = neighbours.size();
    const bool exact = SumsAreExact(line, neighbours, X, Y, Z);
    // Far above the relative rounding error of a sum of n terms, far below any real difference.
    const double tolerance = 64.0 * double(n + 1) * 0x1p-53;
    std::vector<double> fromR(n), fromU(n), fromV(n), scratch(n);
    std::vector<size_t> tree, other;
    std::vector<bool> done(n, false);
    UInt32 steps = 0;
    double best = 0;
    for (size_t r = 0; r < n; ++r) {
        if (done[r]) continue;
        const size_t u = PathsFrom(line, neighbours, r, X, Y, Z, fromR, tree, steps);
        for (size_t i : tree) done[i] = true;
        const size_t v = PathsFrom(line, neighbours, u, X, Y, Z, fromU, tree, steps);
        PathsFrom(line, neighbours, v, X, Y, Z, fromV, tree, steps);
        double longest = 0;
        for (size_t i : tree) longest = std::max({longest, fromU[i], fromV[i]});
        if (!exact)
            for (size_t s : tree) {
                if (s == u || s == v || std::max(fromU[s], fromV[s]) < longest * (1 - tolerance)) continue;
                PathsFrom(line, neighbours, s, X, Y, Z, scratch, other, steps);
                for (size_t i : other) longest = std::max(longest, scratch[i]);
            }
        best = std::max(best, longest);
        progress.Increment(UInt32(tree.size()));
    }
    return best;
}
}  // namespace

double XLineLengthMemntStgy::LongestPathFrom(const X3DPolyLine& line, size_t start, double X, double Y, double Z) {
    if (start >= line.GetNodeCount()) return 0.0;
    return LongestPath(line, NeighbourIndices(line, IndexByID(line)), start, X, Y, Z, nullptr);
}

void XLineLengthMemntStgy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    const X3DPolyLine line = dynamic_cast<XLineMeasurementObject&>(object).GetPolyLine();
    double X, Y, Z;
    context.GetCalibration(X, Y, Z);

    const auto index = IndexByID(line);
    double total = 0, calibratedTotal = 0;
    for (const X3DPolyLine::Line& segment : line.GetLines()) {
        const X3DPoint& a = line.GetNode(index.at(segment.itsFirst)).GetPoint();
        const X3DPoint& b = line.GetNode(index.at(segment.itsSecond)).GetPoint();
        // 64-bit squares: coordinates far apart would overflow 32 bits.
        const SInt64 dx = SInt64(b.x) - a.x, dy = SInt64(b.y) - a.y, dz = SInt64(b.z) - a.z;
        total += std::sqrt(double(dx * dx + dy * dy + dz * dz));
        calibratedTotal += SegmentLength(a, b, X, Y, Z);
    }
    object.SetValue(total, "Total Length");
    object.SetValue(calibratedTotal, "Total Calibrated Length");

    const auto& nodes = line.GetNodes();
    if (std::none_of(nodes.begin(), nodes.end(), [](const auto& node) { return node.GetLineCount() > 2; })) return;

    const auto neighbours = NeighbourIndices(line, index);
    double longest = 0, calibratedLongest = 0;
    if (IsForest(neighbours)) {
        // Linear in the nodes: each tree's longest path from three walks over it.
        XProgress progress(UInt32(2 * nodes.size()), 3, 2000, false);
        longest = LongestPathOfForest(line, neighbours, 1, 1, 1, progress);
        calibratedLongest = LongestPathOfForest(line, neighbours, X, Y, Z, progress);
    } else {
        XProgress progress(UInt32(nodes.size()), 3, 2000, false);
        for (size_t i = 0; i < nodes.size(); ++i) {
            longest = std::max(longest, LongestPath(line, neighbours, i, 1, 1, 1, &progress));
            calibratedLongest = std::max(calibratedLongest, LongestPath(line, neighbours, i, X, Y, Z, &progress));
            progress.Increment();
        }
    }
    object.SetValue(longest, "Longest Length");
    object.SetValue(calibratedLongest, "Calibrated Longest Length");
}
