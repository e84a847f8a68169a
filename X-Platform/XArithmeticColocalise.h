#pragma once
// "Colocalize sessions": per timepoint, sorts the region objects of both
// sessions into those that share a voxel with an object of the other session
// and those that do not, and makes one new object from each connected piece
// of the voxels a touching pair has in common. Stores four sessions:
// "one" touching "two" (touching objects of both), "one" not touching "two",
// "two" not touching "one", and "one" overlapping "two" (the common pieces).
#include "XArithmeticOperation.h"
#include "XRegionVoxelTests.h"

class XArithmeticColocalise : public XArithmeticOperation {
public:
    using XArithmeticOperation::XArithmeticOperation;

    XString GetName() const override { return "Colocalize sessions"; }
    void DoOperation(const std::set<double>& timepoints) override;

    // True when the regions share a voxel (neighbours without one do not touch).
    static bool RegionsTouch(const X3DRegion& a, const X3DRegion& b) { return XRegionVoxelTests::RegionsTouch(a, b); }
    // The same answer; when true, appends a buffer holding every common voxel.
    static bool RegionsTouchCollectingOverlap(const X3DRegion& a, const X3DRegion& b, XRegionBufferList& overlaps) {
        return XRegionVoxelTests::RegionsTouchCollectingOverlap(a, b, overlaps);
    }
};
