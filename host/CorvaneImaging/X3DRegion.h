#pragma once
// A set of voxels: its bounds plus a byte mask over its own box, or no mask
// at all when the region is the whole box. Copies share the mask (it is never
// changed once made), so copying a region costs the same whatever its size.
// Memory and stream size grow with the region, never with its dataset.
#include <memory>
#include <vector>

#include "X3DPoint.h"
#include "X3DRect.h"
#include "XMaskVolume.h"
#include "XRegionRuns.h"
#include "XStream.h"

class X3DRegion {
public:
    // The empty region.
    X3DRegion() = default;
    // Every voxel of the box.
    explicit X3DRegion(const X3DRect& box);
    // The set bytes of a dense mask over `bounds` (x fastest, then y, then z).
    // The region's bounds shrink to its set voxels; a full box keeps no mask.
    X3DRegion(const X3DRect& bounds, const UInt8* mask);
    explicit X3DRegion(const XMaskVolume& mask);
    // The region of a mask already tight around its `count` set voxels (some
    // voxel is set on each face of its box), taken over without a rescan: the
    // same region as X3DRegion(mask), for makers that know both.
    static X3DRegion FromTightMask(XMaskVolume&& mask, UInt32 count);
    // The same, with the mask's set voxels as runs (finished, over the same box).
    static X3DRegion FromTightMask(XMaskVolume&& mask, UInt32 count, XRegionRuns&& runs);

    const X3DRect& GetBounds() const { return itsBounds; }
    // Empty when its box has no extent on some axis (or it holds no voxel).
    bool IsEmpty() const { return itsBounds.IsEmpty(); }
    // The voxel count.
    UInt32 GetVolume() const { return itsVolume; }
    bool HasMask() const { return itsMask != nullptr || itsDeferred != nullptr; }
    // The mask over the bounds, or null for a plain box. A region read from a
    // stream decodes its mask here, the first time it is asked for (once for
    // all its copies, safely from several threads).
    const XMaskVolume* GetMaskVolume() const { return Mask(); }
    // False while a masked region read from a stream has not decoded its mask.
    bool IsMaskResident() const;
    // The mask's set voxels as runs row by row, when the region's maker kept
    // them; null otherwise (and for a plain box).
    const XRegionRuns* GetRowRuns() const { return itsRowRuns.get(); }
    // A dense mask over the bounds, made for a plain box too.
    XMaskVolume MakeMask() const;
    bool Contains(SInt32 x, SInt32 y, SInt32 z) const;

    X3DRegion Union(const X3DRegion& other) const;
    X3DRegion Sect(const X3DRegion& other) const;
    // True when the regions share a voxel.
    bool Intersects(const X3DRegion& other) const;

    // The region flattened along one axis: a voxel is set when any voxel of
    // the region lies on its line along that axis. The result spans one
    // plane of that axis, the region's first (front, top or left).
    X3DRegion XYMergeToRegion() const;
    X3DRegion XZMergeToRegion() const;
    X3DRegion YZMergeToRegion() const;

    // The mean voxel position, and the same scaled by the calibration.
    void CalculateCentroid(const X3DPointF& calibration, X3DPointF& centroid, X3DPointF& calCentroid) const;

    // Stream form: bounds, voxel count, then for a masked region the mask as
    // alternating run lengths (clear first), each a variable-length integer.
    void WriteStream2(XStream& stream, UInt32 options) const;
    void ReadStream2(XStream& stream, UInt32 options);
    UInt64 GetStreamUsage() const;

    bool operator==(const X3DRegion& other) const;

    // The largest box a masked region may span (about two gigavoxels).
    static constexpr UInt64 kMaxMaskVoxels = UInt64(1) << 31;

private:
    struct XDeferredMask;

    void SetFromMask(const X3DRect& bounds, const UInt8* mask);
    const XMaskVolume* Mask() const;

    X3DRect itsBounds;
    UInt32 itsVolume = 0;
    std::shared_ptr<const XMaskVolume> itsMask;
    // The mask's runs as a stream held them, kept (and shared by copies) when
    // they are exactly what writing the mask gives: a region read and written
    // again is not encoded again.
    std::shared_ptr<const std::vector<UInt8>> itsRuns;
    // The mask's set voxels as runs, from a maker that found them so.
    std::shared_ptr<const XRegionRuns> itsRowRuns;
    // The mask still as the stream's runs (itsMask is null meanwhile), decoded on first use.
    std::shared_ptr<XDeferredMask> itsDeferred;
};
