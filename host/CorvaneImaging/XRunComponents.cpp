/*
 * A union-find over run indices: itsParent holds each run's parent, Find shortens chains by path
 * halving, and Join always keeps the lower index as root. AddRun appends a run, closes the rows
 * skipped since the last one in itsRowStart, and joins the run with the runs it touches in its own
 * row, the row above and up to three rows of the plane before. MakeRegions then numbers the roots,
 * totals each component's bounds and voxel count, groups runs by component with a counting sort,
 * and paints a mask only for components that do not fill their box. All runs must be added before
 * CountComponents or MakeRegions, which read the finished forest.
 */
#include "XRunComponents.h"

#include <algorithm>
#include <cstring>

#include "XException.h"
#include "XMaskRuns.h"

// Any connectivity other than 6 or 18 is stored as 26, so later tests only compare against 6 and
// 26.
XRunComponents::XRunComponents(const X3DRect& box, UInt32 connectivity)
    : itsBox(box), itsConnectivity(connectivity == 6 || connectivity == 18 ? connectivity : 26) {
    // An empty box gives zero rows and a one-entry itsRowStart. Row numbers are kept in UInt32 and
    // row + 1 indexes itsRowStart, so the count must stay below UINT32_MAX.
    const UInt64 rows = box.IsEmpty() ? 0 : UInt64(box.GetHeight()) * UInt64(box.GetDepth());
    if (rows >= UINT32_MAX) throw XException(kErrBadArgument, "the box has too many rows");
    itsRowStart.assign(size_t(rows) + 1, 0);
    // An object's rows mostly hold one run each: room for that up front.
    itsRuns.reserve(size_t(rows));
    itsParent.reserve(size_t(rows));
}

// Path halving: each step points a run at its grandparent, so later finds walk shorter chains. The
// method is const but writes the mutable itsParent, so const callers such as MakeRegions still
// compress paths.
UInt32 XRunComponents::Find(UInt32 run) const {
    while (itsParent[run] != run) {
        itsParent[run] = itsParent[itsParent[run]];
        run = itsParent[run];
    }
    return run;
}

// The earlier run stays the root, so a component's root is its first run.
void XRunComponents::Join(UInt32 a, UInt32 b) {
    // When both runs already share a root, nothing changes.
    a = Find(a), b = Find(b);
    if (a < b) itsParent[b] = a;
    else if (b < a) itsParent[a] = b;
}

// Two runs in different rows touch when their x ranges overlap. With `diagonal`, the range is
// widened by one on each side. For example, run [5,8) becomes 4..9, so a run [2,5), which holds x
// = 4, is joined, while [2,4) is not.
void XRunComponents::JoinWithRow(UInt32 run, UInt32 row, bool diagonal) {
    const Run& r = itsRuns[run];
    // With diagonal neighbours a run also touches runs ending just before it or starting just after it.
    const SInt32 from = diagonal ? r.x0 - 1 : r.x0, to = diagonal ? r.x1 + 1 : r.x1;
    auto first = itsRuns.begin() + itsRowStart[row], last = itsRuns.begin() + itsRowStart[row + 1];
    // Rows of an object hold a run or two: a plain walk; a binary search only for rows of many.
    auto it = last - first <= 8 ? first
                                : std::upper_bound(first, last, from, [](SInt32 x, const Run& other) { return x < other.x1; });
    for (; it != last && it->x0 < to; ++it)
        if (it->x1 > from) Join(run, UInt32(it - itsRuns.begin()));
}

void XRunComponents::AddRun(SInt32 x0, SInt32 x1, SInt32 y, SInt32 z) {
    // Empty or reversed runs are dropped without error.
    if (x0 >= x1) return;
    // x1 is exclusive, so it may equal itsRight.
    if (!itsBox.Contains(x0, y, z) || x1 > itsBox.itsRight) throw XException(kErrBadArgument, "run outside its box");
    const UInt32 height = UInt32(itsBox.GetHeight());
    const UInt32 row = UInt32(z - itsBox.itsFront) * height + UInt32(y - itsBox.itsTop);
    // Rows may not go back. Within a row, a run may start exactly where the previous one ends, but
    // not before.
    if (row < itsCurrentRow || (!itsRuns.empty() && row == itsCurrentRow && x0 < itsRuns.back().x1))
        throw XException(kErrBadArgument, "runs out of scan order");
    // Keeps every run index, and run + 1 stored in itsRowStart, inside UInt32.
    if (itsRuns.size() >= UINT32_MAX - 1) throw XException(kErrBadArgument, "too many runs");
    // Close the rows passed since the last run.
    for (UInt32 r = itsCurrentRow; r < row; ++r) itsRowStart[r + 1] = UInt32(itsRuns.size());
    itsCurrentRow = row;

    const UInt32 run = UInt32(itsRuns.size());
    // A run that starts where the previous run of the same row ends is its face neighbour along x.
    // Runs from AddMaskRow are maximal, so this happens only with runs given directly to AddRun.
    const bool touchesPrevious = run > itsRowStart[row] && itsRuns.back().x1 == x0;
    itsRuns.push_back({x0, x1, row});
    itsParent.push_back(run);
    // Updated for every run so the current row's end is always current when later rows read it.
    itsRowStart[row + 1] = run + 1;
    if (touchesPrevious) Join(run, run - 1);

    // The row below exists only in the previous plane; the current plane's row below has not been
    // added yet.
    const bool hasRowAbove = y > itsBox.itsTop, hasRowBelow = y + 1 < itsBox.itsBottom;
    // In-plane, an exact overlap is a face neighbour, and a diagonal offset is an edge neighbour,
    // allowed at 18 and 26.
    if (hasRowAbove) JoinWithRow(run, row - 1, itsConnectivity != 6);
    if (z > itsBox.itsFront) {
        const UInt32 behind = row - height;
        // The same (y) in the plane before: overlap is a face, and a diagonal x offset is an edge.
        JoinWithRow(run, behind, itsConnectivity != 6);
        if (itsConnectivity != 6) {
            const bool corners = itsConnectivity == 26;
            // Rows above and below in the plane before: straight overlap is an edge neighbour (18
            // and 26), and a diagonal x offset is a corner (26 only).
            if (hasRowAbove) JoinWithRow(run, behind - 1, corners);
            if (hasRowBelow) JoinWithRow(run, behind + 1, corners);
        }
    }
}

void XRunComponents::AddMaskRow(const UInt8* row, SInt32 left, SInt32 width, SInt32 y, SInt32 z) {
    XMaskRuns::ForEachRun(row, width, [&](SInt32 start, SInt32 end) { AddRun(left + start, left + end, y, z); });
}

UInt32 XRunComponents::CountComponents() const {
    UInt32 count = 0;
    for (UInt32 run = 0; run < itsRuns.size(); ++run)
        if (Find(run) == run) ++count;
    return count;
}

// For an empty box, the height is taken as 1 so the row decoding below never divides by zero.
// There are no runs then anyway.
std::vector<X3DRegion> XRunComponents::MakeRegions(UInt64 minVoxels) const {
    const UInt32 runCount = UInt32(itsRuns.size());
    const UInt32 height = itsBox.IsEmpty() ? 1 : UInt32(itsBox.GetHeight());
    // Number the components by their roots (roots come first in scan order).
    std::vector<UInt32> componentOf(runCount);
    struct Component {
        X3DRect bounds;
        UInt64 voxels = 0;
        UInt32 runs = 0;
    };
    std::vector<Component> components;
    // Because Join keeps the lower index as root, every root precedes its runs. So
    // componentOf[root] is already set when a later run reads it, and components are numbered in
    // scan order of their first run.
    for (UInt32 run = 0; run < runCount; ++run) {
        const UInt32 root = Find(run);
        if (root == run) {
            componentOf[run] = UInt32(components.size());
            components.emplace_back();
        } else {
            componentOf[run] = componentOf[root];
        }
        const Run& r = itsRuns[run];
        // Decodes the stored row back to y and z. For example, with height 10, row 23 is y = top +
        // 3, z = front + 2.
        const SInt32 y = itsBox.itsTop + SInt32(r.row % height), z = itsBox.itsFront + SInt32(r.row / height);
        Component& c = components[componentOf[run]];
        c.bounds = c.bounds.Union(X3DRect(r.x0, y, z, r.x1, y + 1, z + 1));
        c.voxels += UInt64(r.x1 - r.x0);
        ++c.runs;
    }
    // Group the runs by component (a counting sort keeps scan order within each).
    std::vector<UInt32> start(components.size() + 1, 0);
    // Prefix sums: component i's runs occupy grouped[start[i] .. start[i + 1]).
    for (size_t i = 0; i < components.size(); ++i) start[i + 1] = start[i] + components[i].runs;
    std::vector<UInt32> grouped(runCount);
    std::vector<UInt32> next(start.begin(), start.end() - 1);
    // `next` is each component's write cursor, advanced once per run it receives.
    for (UInt32 run = 0; run < runCount; ++run) grouped[next[componentOf[run]]++] = run;

    std::vector<X3DRegion> regions;
    for (size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        if (c.voxels < minVoxels) continue;
        // A component whose voxel count equals its box volume fills the box, so it becomes a plain
        // box region without a mask.
        if (c.voxels == c.bounds.GetVolume()) {
            regions.emplace_back(c.bounds);
            continue;
        }
        XMaskVolume mask(c.bounds);
        for (UInt32 k = start[i]; k < start[i + 1]; ++k) {
            const Run& r = itsRuns[grouped[k]];
            const SInt32 y = itsBox.itsTop + SInt32(r.row % height), z = itsBox.itsFront + SInt32(r.row / height);
            // Each run sets its bytes to 255 inside the component's mask.
            std::memset(mask.GetData() + mask.OffsetOf(r.x0, y, z), 255, size_t(r.x1 - r.x0));
        }
        // The bounds are those of the runs, so the mask is tight.
        if (c.voxels > UINT32_MAX) throw XException(kErrBadArgument, "region too large");
        regions.push_back(X3DRegion::FromTightMask(std::move(mask), UInt32(c.voxels)));
    }
    return regions;
}
