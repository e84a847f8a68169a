#pragma once
// "Subtract sessions": per timepoint, removes from each region object of
// session one the voxels of every region object of session two. Stores four
// sessions: "one" subtract "two" (remainders and untouched copies), "one"
// subtract touching "two" (the remainders only), "one" not subtracting "two"
// (the objects that lost nothing) and "two" not touching "one".
#include "XArithmeticOperation.h"
#include "XRegionVoxelTests.h"

class XArithmeticSubtract : public XArithmeticOperation {
public:
    using XArithmeticOperation::XArithmeticOperation;

    XString GetName() const override { return "Subtract sessions"; }
    void DoOperation(const std::set<double>& timepoints) override;

    // Clears in the working mask every voxel set in `region`; true when one was cleared.
    static bool SubtractRegionFromMask(const X3DRegion& region, const XHyperLayout<3, unsigned char>& working) {
        return XRegionVoxelTests::SubtractRegionFromMask(region, working);
    }
    // True when the regions share a voxel (the colocalise test).
    static bool RegionsTouch(const X3DRegion& a, const X3DRegion& b) { return XRegionVoxelTests::RegionsTouch(a, b); }
};
