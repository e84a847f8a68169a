/*
 * Indexes a fixed list of boxes in a uniform grid over their joint bounds. Each box is listed in
 * every cell it covers, with the per-cell lists packed into one array behind prefix offsets; boxes
 * covering more than kMaxCellsPerBox cells go to a separate list instead. A query collects the
 * lists of the cells it covers plus every large box, then sorts them, removes duplicates and
 * applies the exact pretest.
 */
#include "XBoxCandidateIndex.h"

#include <algorithm>
#include <cmath>

namespace {
// A box spanning more cells than this is kept apart and checked on every query.
constexpr SInt64 kMaxCellsPerBox = 64;

SInt64 Low(const X3DRect& box, int axis) {
    return axis == 0 ? box.itsLeft : axis == 1 ? box.itsTop : box.itsFront;
}
SInt64 High(const X3DRect& box, int axis) {
    return axis == 0 ? box.itsRight : axis == 1 ? box.itsBottom : box.itsBack;
}
}  // namespace

// Bounds are closed: on one axis [0, 5] and [5, 9] pass, while [0, 5] and [6, 9] fail.
bool XBoxCandidateIndex::BoxesMayMeet(const X3DRect& a, const X3DRect& b) {
    return !(a.itsLeft > b.itsRight || a.itsRight < b.itsLeft || a.itsTop > b.itsBottom || a.itsBottom < b.itsTop ||
             a.itsFront > b.itsBack || a.itsBack < b.itsFront);
}

XBoxCandidateIndex::XBoxCandidateIndex(std::vector<X3DRect> boxes) : itsBoxes(std::move(boxes)) {
    if (itsBoxes.empty()) return;
    const SInt64 n = SInt64(itsBoxes.size());

    // Cells about as large as the average box, each bound taken as a closed range.
    SInt64 high[3];
    for (int axis = 0; axis < 3; ++axis) {
        SInt64 lo = Low(itsBoxes[0], axis), hi = High(itsBoxes[0], axis);
        double extentSum = 0;
        for (const X3DRect& box : itsBoxes) {
            lo = std::min(lo, Low(box, axis));
            hi = std::max(hi, High(box, axis));
            extentSum += double(High(box, axis) - Low(box, axis) + 1);
        }
        itsOrigin[axis] = lo;
        high[axis] = hi;
        // The cell size is the mean extent rounded up, and at least 1: extents 3 and 4 give
        // ceil(3.5) = 4.
        itsCellSize[axis] = std::max<SInt64>(1, SInt64(std::ceil(extentSum / double(n))));
    }
    // Keep the grid within a few cells per box.
    const SInt64 maxCells = 4 * n + 64;
    // Each pass doubles the cell size on the axis with the most cells, lowering that count; once
    // every axis has one cell the product is 1, so the loop always ends. With n = 10 the grid
    // holds at most 104 cells.
    for (;;) {
        for (int axis = 0; axis < 3; ++axis) itsCells[axis] = (high[axis] - itsOrigin[axis]) / itsCellSize[axis] + 1;
        if (itsCells[0] * itsCells[1] * itsCells[2] <= maxCells) break;
        int widest = int(std::max_element(itsCells, itsCells + 3) - itsCells);
        itsCellSize[widest] *= 2;
    }

    // Two passes: count the boxes per cell, then fill the lists in box order.
    const size_t cellCount = size_t(itsCells[0] * itsCells[1] * itsCells[2]);
    // Counts go to slot c + 1, so the prefix sum below turns itsCellStart[c] into the start of
    // cell c's list and the last entry into the total.
    itsCellStart.assign(cellCount + 1, 0);
    std::vector<bool> isLarge(itsBoxes.size(), false);
    auto forEachCell = [this](const XCellRange& r, auto&& visit) {
        for (SInt64 z = r.itsFirst[2]; z <= r.itsLast[2]; ++z)
            for (SInt64 y = r.itsFirst[1]; y <= r.itsLast[1]; ++y)
                for (SInt64 x = r.itsFirst[0]; x <= r.itsLast[0]; ++x) visit(GetCellIndex(x, y, z));
    };
    for (size_t i = 0; i < itsBoxes.size(); ++i) {
        XCellRange r;
        GetCellRange(itsBoxes[i], r);
        SInt64 span = 1;
        for (int axis = 0; axis < 3; ++axis) span *= r.itsLast[axis] - r.itsFirst[axis] + 1;
        if (span > kMaxCellsPerBox) {
            isLarge[i] = true;
            itsLargeBoxes.push_back(UInt32(i));
            continue;
        }
        forEachCell(r, [this](size_t c) { ++itsCellStart[c + 1]; });
    }
    for (size_t c = 0; c < cellCount; ++c) itsCellStart[c + 1] += itsCellStart[c];
    itsCellBoxes.resize(itsCellStart[cellCount]);
    // Each cell gets its own write cursor; since boxes are visited in ascending order, every cell
    // list comes out ascending.
    std::vector<UInt32> fill(itsCellStart.begin(), itsCellStart.end() - 1);
    for (size_t i = 0; i < itsBoxes.size(); ++i) {
        if (isLarge[i]) continue;
        XCellRange r;
        GetCellRange(itsBoxes[i], r);
        forEachCell(r, [&](size_t c) { itsCellBoxes[fill[c]++] = UInt32(i); });
    }
}

// Clamps the box's cell range to the grid and returns false when the box lies wholly outside it on
// some axis, so that first exceeds last. A box below the origin gets last = -1, and one beyond the
// far side gets a first past the capped last.
bool XBoxCandidateIndex::GetCellRange(const X3DRect& box, XCellRange& range) const {
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        SInt64 first = (Low(box, axis) - itsOrigin[axis]);
        SInt64 last = (High(box, axis) - itsOrigin[axis]);
        first = first < 0 ? 0 : first / itsCellSize[axis];
        last = last < 0 ? -1 : std::min(last / itsCellSize[axis], itsCells[axis] - 1);
        if (first > last) inside = false;
        range.itsFirst[axis] = first;
        range.itsLast[axis] = last;
    }
    return inside;
}

void XBoxCandidateIndex::FindCandidates(const X3DRect& box, std::vector<UInt32>& candidates) const {
    candidates.clear();
    if (itsBoxes.empty()) return;
    XCellRange r;
    if (GetCellRange(box, r)) {
        SInt64 span = 1;
        for (int axis = 0; axis < 3; ++axis) span *= r.itsLast[axis] - r.itsFirst[axis] + 1;
        // The scan also covers the large boxes and needs no sorting, hence the early return.
        if (span >= SInt64(itsBoxes.size())) {
            // A query over most of the grid: a plain scan is cheaper and already in order.
            for (size_t i = 0; i < itsBoxes.size(); ++i)
                if (BoxesMayMeet(box, itsBoxes[i])) candidates.push_back(UInt32(i));
            return;
        }
        for (SInt64 z = r.itsFirst[2]; z <= r.itsLast[2]; ++z)
            for (SInt64 y = r.itsFirst[1]; y <= r.itsLast[1]; ++y)
                for (SInt64 x = r.itsFirst[0]; x <= r.itsLast[0]; ++x) {
                    size_t c = GetCellIndex(x, y, z);
                    candidates.insert(candidates.end(), itsCellBoxes.begin() + itsCellStart[c],
                                      itsCellBoxes.begin() + itsCellStart[c + 1]);
                }
    }
    // Large boxes are added even for a query outside the grid; the final filter decides whether
    // they stay.
    candidates.insert(candidates.end(), itsLargeBoxes.begin(), itsLargeBoxes.end());
    // A box covering several queried cells is listed once per cell, and a cell match is only
    // coarse, so duplicates are removed and the exact pretest runs last.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::erase_if(candidates, [&](UInt32 i) { return !BoxesMayMeet(box, itsBoxes[i]); });
}
