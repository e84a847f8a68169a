#pragma once
// Intensity statistics of a volume inside a region: for each component of
// the volume (numbered from 1), the minimum, maximum, mean, sum and count
// of the region's voxels that lie inside the volume.
#include <vector>

#include "X3DRegion.h"
#include "XVolume.h"

class XVolumeStatsTool {
public:
    // Options are reserved; pass 0.
    explicit XVolumeStatsTool(UInt32 options = 0);

    void ApplyTool(const XVolume& volume, const X3DRegion& region);

    // The number of components with results: the volume's component count,
    // or 0 when no voxel of the region lies inside the volume.
    UInt32 GetComponentCount() const { return UInt32(itsResults.size()); }
    // Results of component c (1 .. GetComponentCount()); NaN (count 0) for other c.
    double GetMin(UInt32 c) const;
    double GetMax(UInt32 c) const;
    double GetMean(UInt32 c) const;
    double GetSum(UInt32 c) const;
    UInt64 GetPixCount(UInt32 c) const;

    // One component's results.
    struct Result {
        double min, max, sum;
        UInt64 count;
    };

private:
    const Result* Find(UInt32 c) const { return c >= 1 && c <= itsResults.size() ? &itsResults[c - 1] : nullptr; }

    std::vector<Result> itsResults;
};
