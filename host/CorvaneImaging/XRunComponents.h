#pragma once
// Connected components of voxel runs, the engine of the object tools. Runs
// (maximal stretches of set voxels along x) are added in scan order: plane
// by plane, row by row, left to right. Each new run is joined with the runs
// it touches in the row above and, in the plane before, the three rows
// around it, so the work grows with the number of runs, not of voxels.
// Components are numbered by their first voxel in scan order.
#include <vector>

#include "X3DRegion.h"

class XRunComponents {
public:
    // Runs lie inside `box`. Connectivity 6 (faces), 18 (faces and edges) or
    // 26 (faces, edges and corners); anything else is taken as 26.
    explicit XRunComponents(const X3DRect& box, UInt32 connectivity = 26);

    // Adds the run of voxels x0 <= x < x1 in row (y, z); rows must come in scan order.
    void AddRun(SInt32 x0, SInt32 x1, SInt32 y, SInt32 z);
    // Adds every run of set bytes in a row of `width` bytes starting at x = left.
    void AddMaskRow(const UInt8* row, SInt32 left, SInt32 width, SInt32 y, SInt32 z);

    UInt32 CountComponents() const;
    // The components with at least `minVoxels` voxels, in order of their first voxel.
    std::vector<X3DRegion> MakeRegions(UInt64 minVoxels = 1) const;

private:
    struct Run {
        SInt32 x0, x1;
        UInt32 row;  // (z - front) * height + (y - top)
    };
    UInt32 Find(UInt32 run) const;
    void Join(UInt32 a, UInt32 b);
    void JoinWithRow(UInt32 run, UInt32 row, bool diagonal);

    X3DRect itsBox;
    UInt32 itsConnectivity;
    std::vector<Run> itsRuns;
    mutable std::vector<UInt32> itsParent;
    // First run of each row, filled as rows arrive; itsRowStart[r + 1] ends row r.
    std::vector<UInt32> itsRowStart;
    UInt32 itsCurrentRow = 0;
};
