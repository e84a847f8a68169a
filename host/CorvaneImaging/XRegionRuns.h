#pragma once
// A region's voxels as runs along x, row by row of its box (z, then y): what
// the tools that visit every voxel of a region walk instead of the mask's
// bytes. Makers that find a region as runs (the label scanner) hand them over
// with the mask, so that statistics and centroids cost a step per run.
#include <span>
#include <vector>

#include "X3DRect.h"

class XRegionRuns {
public:
    // Voxels itsStart <= x < itsEnd of a row, in global coordinates.
    struct Run {
        SInt32 itsStart, itsEnd;
    };

    // Filled in order: Add() the runs of each row left to right, rows in
    // ascending (z, y) order, then Finish(). `runCount` is room reserved.
    explicit XRegionRuns(const X3DRect& bounds, size_t runCount = 0);
    void Add(SInt32 y, SInt32 z, SInt32 start, SInt32 end) {
        const size_t row = size_t(z - itsBounds.itsFront) * size_t(itsBounds.GetHeight()) + size_t(y - itsBounds.itsTop);
        while (itsFilledRows <= row) itsRowStarts[itsFilledRows++] = UInt32(itsRuns.size());
        itsRuns.push_back({start, end});
    }
    // The rows after the last one added hold no run.
    void Finish();
    bool IsFinished() const { return itsFilledRows == itsRowStarts.size(); }

    const X3DRect& GetBounds() const { return itsBounds; }
    size_t GetRowCount() const { return itsRowStarts.size() - 1; }
    size_t GetRunCount() const { return itsRuns.size(); }
    // The runs of row `row` (from 0: row y, plane z is (z - front) * height + (y - top)).
    std::span<const Run> GetRow(size_t row) const {
        return {itsRuns.data() + itsRowStarts[row], itsRowStarts[row + 1] - itsRowStarts[row]};
    }

private:
    X3DRect itsBounds;
    // Where each row's runs begin in itsRuns, and where the runs end; set up
    // to itsFilledRows as rows are reached.
    std::vector<UInt32> itsRowStarts;
    size_t itsFilledRows = 0;
    std::vector<Run> itsRuns;
};
