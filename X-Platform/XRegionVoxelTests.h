#pragma once
// The voxel tests of session arithmetic on pairs of regions: whether two
// regions share a voxel, whether one holds every voxel of another, and
// clearing one region's voxels from a working mask. Bounds are half-open; a
// voxel is set when its mask byte is not 0 (a region without a mask is its
// whole box). Every test first rejects pairs by their boxes, before any mask
// is read, and then walks only the voxels both boxes share, row by row.
#include <memory>
#include <vector>

#include "X3DRegion.h"
#include "XHyperBuffer.h"
#include "XHyperLayout.h"

// A byte buffer over a box receiving the voxels a test collects.
using XRegionBuffer = XHyperBuffer<3, unsigned char>;
using XRegionBufferList = std::vector<std::unique_ptr<XRegionBuffer>>;

class XRegionVoxelTests {
public:
    // True when at least one voxel is set in both regions. Regions that are
    // only neighbours (face, edge or corner) do not touch.
    static bool RegionsTouch(const X3DRegion& a, const X3DRegion& b);
    // The same answer; when true, also appends a buffer over the boxes'
    // intersection holding every common voxel. The smaller box's mask is the
    // one walked and the buffer takes the other's bytes: a's when a's box is
    // larger, else b's.
    static bool RegionsTouchCollectingOverlap(const X3DRegion& a, const X3DRegion& b, XRegionBufferList& overlaps);

    // True when every set voxel of `inner` is a set voxel of `container`;
    // false at once unless inner's box lies within container's box.
    static bool RegionContains(const X3DRegion& container, const X3DRegion& inner);
    // The same answer; when true, also appends a buffer over inner's box
    // holding 255 at each of its voxels.
    static bool RegionContainsCollecting(const X3DRegion& container, const X3DRegion& inner,
                                         XRegionBufferList& groups);

    // Clears in the working mask (its layout, locked by the caller) every
    // voxel set in `region`; true when at least one voxel was cleared.
    static bool SubtractRegionFromMask(const X3DRegion& region, const XHyperLayout<3, unsigned char>& working);

    // The region a buffer describes: its non-zero bytes.
    static X3DRegion MakeRegion(const XRegionBuffer& buffer);
    // The union of the regions the buffers describe.
    static X3DRegion MakeUnionRegion(const XRegionBufferList& buffers);
};
