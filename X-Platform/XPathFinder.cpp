/*
 * Measures the longest path through a voxel mask, both in voxel steps and in calibrated units.
 * SetUp turns the 26 neighbour directions into byte offsets and step lengths. FindStartVoxel picks
 * the set voxel with the smallest x + y + z. FindLength then walks depth-first from that voxel,
 * clearing each voxel it reaches. The longest walk of each branch leaving the start is kept, and
 * with two or more branches the two longest are added. The walk modifies the caller's mask.
 */
#include "XPathFinder.h"

#include <cmath>
#include <limits>
#include <vector>

#include "CorvaneInternalError.h"
#include "XMaskRuns.h"

namespace {
// Neighbour offsets in the order the walk tries them: faces, then edges, then corners.
struct XStepOffset {
    SInt8 dx, dy, dz;
};
constexpr XStepOffset kSteps[26] = {
    {-1, 0, 0},  {1, 0, 0},  {0, -1, 0},  {0, 1, 0},  {0, 0, -1}, {0, 0, 1},   {0, -1, -1}, {-1, 0, -1}, {1, 0, -1},
    {0, 1, -1},  {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0},  {0, -1, 1},  {-1, 0, 1},  {1, 0, 1},   {0, 1, 1},
    {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1},  {1, 1, 1},
};

struct XWalkRecord {
    double length;
    double calibrated;
    UInt8* voxel;
};

// True when no set voxel lies on the six faces of the mask's box.
bool HasClearBorder(const XMaskVolume& mask) {
    // Rows on the first or last plane, or on the first or last row, are checked in full. Every
    // other row needs only its first and last voxel checked.
    const X3DRect& b = mask.GetBounds();
    const SInt32 w = b.GetWidth(), h = b.GetHeight(), d = b.GetDepth();
    const UInt8* data = mask.GetData();
    const ptrdiff_t row = mask.GetRowStride(), plane = mask.GetPlaneStride();
    for (SInt32 z = 0; z < d; ++z)
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* p = data + z * plane + y * row;
            if (z == 0 || z == d - 1 || y == 0 || y == h - 1) {
                for (SInt32 x = 0; x < w; ++x)
                    if (p[x]) return false;
            } else if (p[0] || p[w - 1]) {
                return false;
            }
        }
    return true;
}
}  // namespace

void XPathFinder::SetUp(const XMaskVolume& mask, double X, double Y, double Z) {
    const X3DRect& bounds = mask.GetBounds();
    itsWidth = bounds.GetWidth(), itsHeight = bounds.GetHeight(), itsDepth = bounds.GetDepth();
    itsX = X, itsY = Y, itsZ = Z;
    itsXY = std::sqrt(X * X + Y * Y);
    itsXZ = std::sqrt(Z * Z + X * X);
    itsYZ = std::sqrt(Z * Z + Y * Y);
    itsXYZ = std::sqrt(Z * Z + X * X + Y * Y);
    const ptrdiff_t row = mask.GetRowStride(), plane = mask.GetPlaneStride();
    for (int i = 0; i < 26; ++i) {
        const XStepOffset& s = kSteps[i];
        // The neighbour's byte offset in the mask buffer. With row stride 100 and plane stride
        // 10000, step (1, −1, 1) gives 1 − 100 + 10000 = 9901.
        itsOffsets[i] = s.dx + s.dy * row + s.dz * plane;
        const int axes = (s.dx != 0) + (s.dy != 0) + (s.dz != 0);
        // Face steps cost one voxel size, edge steps the diagonal of two sizes, and corner steps
        // the space diagonal. With X = Y = 0.5 and Z = 2, an x step is 0.5, an xy step about 0.71,
        // and an xz step about 2.06.
        if (axes == 1) {
            itsLengths[i] = 1;
            itsCalibrated[i] = s.dx ? X : s.dy ? Y : Z;
        } else if (axes == 2) {
            itsLengths[i] = std::sqrt(2.0);
            itsCalibrated[i] = !s.dz ? itsXY : !s.dy ? itsXZ : itsYZ;
        } else {
            itsLengths[i] = std::sqrt(3.0);
            itsCalibrated[i] = itsXYZ;
        }
    }
}

X3DPoint XPathFinder::FindStartVoxel(const XMaskVolume& mask) {
    const X3DRect& bounds = mask.GetBounds();
    const SInt32 w = bounds.GetWidth(), h = bounds.GetHeight(), d = bounds.GetDepth();
    const UInt8* data = mask.GetData();
    // Starts above any x + y + z inside the box, so the first set voxel found replaces it. The
    // strict < keeps the first voxel in scan order on ties. Set voxels at (3,1,1) and (1,2,1) have
    // sums 5 and 4, so (1,2,1) is chosen.
    SInt64 bestSum = SInt64(w) * h * d;
    SInt32 xPos = 0, yPos = 0, zPos = 0;
    // The first set voxel of a row has the row's smallest sum, and rows and
    // planes whose y + z already reach the best sum cannot improve it: the
    // same voxel as a test of every voxel in scan order.
    for (SInt32 z = 0; z < d && z < bestSum; ++z)
        for (SInt32 y = 0; y < h && SInt64(y) + z < bestSum; ++y) {
            const SInt32 x = XMaskRuns::NextSet(data + (size_t(z) * h + y) * w, SInt32(0), w);
            // A result of w means the row has no set voxel.
            if (x < w && SInt64(x) + y + z < bestSum) {
                bestSum = SInt64(x) + y + z;
                xPos = x, yPos = y, zPos = z;
            }
        }
    if (!((xPos > 0) && (yPos > 0) && (zPos > 0)))
        CorvaneInternalError("( xPos > 0 ) && ( yPos > 0 ) && ( zPos > 0 )", "XPathFinder", 115);
    return {xPos, yPos, zPos};
}

int XPathFinder::CountNeighbours(const UInt8* voxel) const {
    int count = 0;
    // Reads all 26 neighbours without bounds checks, so the voxel must not lie on a face of the
    // box.
    for (ptrdiff_t offset : itsOffsets) count += voxel[offset] != 0;
    return count;
}

bool XPathFinder::HasNeighbour(const UInt8* voxel) const {
    for (ptrdiff_t offset : itsOffsets)
        if (voxel[offset]) return true;
    return false;
}

bool XPathFinder::Step(const UInt8* voxel, ptrdiff_t& offset, double& length, double& calibrated) const {
    for (int i = 0; i < 26; ++i)
        if (voxel[itsOffsets[i]]) {
            offset = itsOffsets[i];
            length = itsLengths[i];
            calibrated = itsCalibrated[i];
            return true;
        }
    return false;
}

std::pair<double, double> XPathFinder::FindLength(XMaskVolume& mask, double X, double Y, double Z) {
    SetUp(mask, X, Y, Z);
    const X3DPoint start = FindStartVoxel(mask);
    // Neighbours are read without bounds checks, so every set voxel must lie inside the border.
    if (start.x <= 0 || start.y <= 0 || start.z <= 0 || !HasClearBorder(mask)) {
        // An empty mask, or a start on the box edge, returns {0, 0}. An internal error is reported
        // first only when the start is inside but some set voxel lies on the border.
        if (start.x > 0 && start.y > 0 && start.z > 0)
            CorvaneInternalError("mask border is clear", "XPathFinder", 160);
        return {0.0, 0.0};
    }
    // FindStartVoxel's point is relative to the box. Adding the box origin gives the coordinates
    // passed to OffsetOf.
    UInt8* const startVoxel = mask.GetData() + mask.OffsetOf(start.x + mask.GetBounds().itsLeft,
                                                             start.y + mask.GetBounds().itsTop,
                                                             start.z + mask.GetBounds().itsFront);
    // An isolated voxel counts as one voxel long, calibrated along x.
    if (!HasNeighbour(startVoxel)) return {1.0, X};

    // One slot per set neighbour of the start. A neighbour already reached from an earlier branch
    // leaves its slot at 0.
    const int branches = CountNeighbours(startVoxel);
    std::vector<double> best(branches, 0.0), bestCal(branches, 0.0);
    int branch = 0;

    std::vector<XWalkRecord> stack;
    stack.push_back({0.0, 0.0, startVoxel});
    *startVoxel = 0;
    while (!stack.empty()) {
        const XWalkRecord top = stack.back();
        ptrdiff_t offset;
        double length, calibrated;
        // Moves to the first set neighbour in kSteps order and accumulates both lengths. For a
        // straight x line of three voxels walked from one end, the stack holds lengths 0, 1 and 2,
        // and the dead end then scores 3 and 3X.
        if (Step(top.voxel, offset, length, calibrated)) {
            UInt8* next = top.voxel + offset;
            stack.push_back({top.length + length, top.calibrated + calibrated, next});
            *next = 0;
            continue;
        }
        // A dead end: the end voxel itself counts one voxel, calibrated along x.
        double e = top.length + 1, ec = top.calibrated + X;
        // Unwinds to the nearest voxel that still has an unvisited neighbour. The popped lengths
        // are all shorter than the dead end's, so only the dead end can raise best.
        do {
            if (stack.empty()) break;
            if (e > best[branch]) best[branch] = e, bestCal[branch] = ec;
            stack.pop_back();
            if (!stack.empty()) e = stack.back().length, ec = stack.back().calibrated;
            // Back at the start with neighbours left, the next dead end belongs to a new branch.
            // The branch count caps the index.
            if (stack.size() == 1 && HasNeighbour(startVoxel) && branch + 1 < branches) ++branch;
        } while (stack.empty() || !HasNeighbour(stack.back().voxel));
    }

    // With one branch the start is an end of the path, so that branch's longest walk is the
    // answer.
    if (branches < 2) return {best[0], bestCal[0]};
    auto longest = [&] {
        int index = 0;
        double value = -std::numeric_limits<double>::infinity();
        for (int i = 0; i < branches; ++i)
            if (best[i] > value) value = best[i], index = i;
        return index;
    };
    const int i = longest();
    const double length = best[i], calibrated = bestCal[i];
    // Zeroing the winner lets the second search find the runner-up. Branch bests of 4, 3 and 2
    // give 4 + 3 = 7.
    best[i] = bestCal[i] = 0;
    const int j = longest();
    return {length + best[j], calibrated + bestCal[j]};
}
