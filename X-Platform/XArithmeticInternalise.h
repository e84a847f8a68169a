#pragma once
// "Internalize sessions": session one supplies containers, session two the
// objects that may lie inside them. Per timepoint, finds the objects of
// session two whose every voxel is a voxel of a container. Stores four
// sessions: "one" containing objects from "two" (a copy of an object for each
// container holding it, with "Parent ID"), "one" containing object groups
// from "two" (per container, the union of what it holds, with "Objects"),
// "one" not containing any regions from "two", and "two" not contained
// within "one".
#include "XArithmeticOperation.h"
#include "XRegionVoxelTests.h"

class XArithmeticInternalise : public XArithmeticOperation {
public:
    using XArithmeticOperation::XArithmeticOperation;

    XString GetName() const override { return "Internalize sessions"; }
    void DoOperation(const std::set<double>& timepoints) override;

    // True when every set voxel of `inner` is a set voxel of `container`.
    static bool RegionContains(const X3DRegion& container, const X3DRegion& inner) {
        return XRegionVoxelTests::RegionContains(container, inner);
    }
    // The same answer; when true, appends a buffer holding inner's voxels.
    static bool RegionContainsCollecting(const X3DRegion& container, const X3DRegion& inner, XRegionBufferList& groups) {
        return XRegionVoxelTests::RegionContainsCollecting(container, inner, groups);
    }
};
