#include "XRegionVoxelTests.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "XBoxCandidateIndex.h"

namespace {
// A region's voxels, locked while the view lives, addressed by global coordinates.
class XMaskView {
public:
    explicit XMaskView(const X3DRegion& region) : itsBox(region.GetBounds()), itsMask(region.GetMaskVolume()) {
        if (itsMask) itsLock.emplace(*itsMask, kLockRead);
    }
    // Every voxel of the box is set (the region keeps no mask).
    bool IsFull() const { return itsMask == nullptr; }
    // The byte of voxel (x, y, z), which must lie in the box; consecutive x follow.
    const UInt8* At(SInt32 x, SInt32 y, SInt32 z) const { return itsMask->GetData() + itsMask->OffsetOf(x, y, z); }

private:
    X3DRect itsBox;
    const XMaskVolume* itsMask;
    std::optional<XLock> itsLock;
};

bool AnySet(const UInt8* p, SInt32 count) {
    for (SInt32 x = 0; x < count; ++x)
        if (p[x]) return true;
    return false;
}

bool AllSet(const UInt8* p, SInt32 count) {
    for (SInt32 x = 0; x < count; ++x)
        if (!p[x]) return false;
    return true;
}

// Calls visit(y, z) for each row of a box.
template <class Visit>
bool ForEachRowUntil(const X3DRect& box, Visit&& visit) {
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            if (visit(y, z)) return true;
    return false;
}
}  // namespace

bool XRegionVoxelTests::RegionsTouch(const X3DRegion& a, const X3DRegion& b) {
    if (!XBoxCandidateIndex::BoxesMayMeet(a.GetBounds(), b.GetBounds())) return false;
    const X3DRect common = a.GetBounds().Intersection(b.GetBounds());
    if (common.IsEmpty()) return false;  // the boxes only meet at a face, edge or corner
    XMaskView ma(a), mb(b);
    if (ma.IsFull() && mb.IsFull()) return true;
    const SInt32 width = common.GetWidth();
    return ForEachRowUntil(common, [&](SInt32 y, SInt32 z) {
        if (ma.IsFull()) return AnySet(mb.At(common.itsLeft, y, z), width);
        if (mb.IsFull()) return AnySet(ma.At(common.itsLeft, y, z), width);
        const UInt8* pa = ma.At(common.itsLeft, y, z);
        const UInt8* pb = mb.At(common.itsLeft, y, z);
        for (SInt32 x = 0; x < width; ++x)
            if (pa[x] && pb[x]) return true;
        return false;
    });
}

bool XRegionVoxelTests::RegionsTouchCollectingOverlap(const X3DRegion& a, const X3DRegion& b,
                                                      XRegionBufferList& overlaps) {
    if (!XBoxCandidateIndex::BoxesMayMeet(a.GetBounds(), b.GetBounds())) return false;
    const X3DRect common = a.GetBounds().Intersection(b.GetBounds());
    if (common.IsEmpty()) return false;
    XMaskView ma(a), mb(b);
    // The mask of the smaller box is walked; the buffer takes the other mask's bytes.
    const bool takeFromA = a.GetBounds().GetVolume() > b.GetBounds().GetVolume();
    const XMaskView& source = takeFromA ? ma : mb;
    const XMaskView& partner = takeFromA ? mb : ma;

    auto buffer = std::make_unique<XRegionBuffer>(common, 0);
    XLock bufferLock(*buffer, kLockReadWrite);
    const SInt32 width = common.GetWidth();
    bool found = false;
    ForEachRowUntil(common, [&](SInt32 y, SInt32 z) {
        UInt8* out = buffer->GetData() + buffer->OffsetOf(common.itsLeft, y, z);
        if (source.IsFull() && partner.IsFull()) {
            std::memset(out, 255, size_t(width));
            found = true;
            return false;
        }
        const UInt8* ps = source.IsFull() ? nullptr : source.At(common.itsLeft, y, z);
        const UInt8* pp = partner.IsFull() ? nullptr : partner.At(common.itsLeft, y, z);
        for (SInt32 x = 0; x < width; ++x) {
            const UInt8 s = ps ? ps[x] : 255;
            if (s && (!pp || pp[x])) {
                out[x] = s;
                found = true;
            }
        }
        return false;
    });
    if (found) overlaps.push_back(std::move(buffer));
    return found;
}

namespace {
// Box tests of containment: inner's box within container's, and not larger.
bool MayContain(const X3DRect& c, const X3DRect& i) {
    if (c.itsLeft > i.itsLeft || c.itsRight < i.itsRight || c.itsTop > i.itsTop || c.itsBottom < i.itsBottom ||
        c.itsFront > i.itsFront || c.itsBack < i.itsBack)
        return false;
    return c.GetVolume() >= i.GetVolume();
}

// True when every set voxel of `inner` inside `box` is set in `container`.
bool HoldsEveryVoxel(const XMaskView& container, const XMaskView& inner, const X3DRect& box) {
    if (container.IsFull()) return true;
    const SInt32 width = box.GetWidth();
    return !ForEachRowUntil(box, [&](SInt32 y, SInt32 z) {
        const UInt8* pc = container.At(box.itsLeft, y, z);
        if (inner.IsFull()) return !AllSet(pc, width);
        const UInt8* pi = inner.At(box.itsLeft, y, z);
        for (SInt32 x = 0; x < width; ++x)
            if (pi[x] && !pc[x]) return true;
        return false;
    });
}
}  // namespace

bool XRegionVoxelTests::RegionContains(const X3DRegion& container, const X3DRegion& inner) {
    if (!MayContain(container.GetBounds(), inner.GetBounds())) return false;
    XMaskView mc(container), mi(inner);
    return HoldsEveryVoxel(mc, mi, inner.GetBounds());
}

bool XRegionVoxelTests::RegionContainsCollecting(const X3DRegion& container, const X3DRegion& inner,
                                                 XRegionBufferList& groups) {
    if (!MayContain(container.GetBounds(), inner.GetBounds())) return false;
    XMaskView mc(container), mi(inner);
    if (!HoldsEveryVoxel(mc, mi, inner.GetBounds())) return false;

    const X3DRect& box = inner.GetBounds();
    auto buffer = std::make_unique<XRegionBuffer>(box, 0);
    XLock bufferLock(*buffer, kLockReadWrite);
    const SInt32 width = box.GetWidth();
    ForEachRowUntil(box, [&](SInt32 y, SInt32 z) {
        UInt8* out = buffer->GetData() + buffer->OffsetOf(box.itsLeft, y, z);
        if (mi.IsFull()) {
            std::memset(out, 255, size_t(width));
            return false;
        }
        const UInt8* pi = mi.At(box.itsLeft, y, z);
        for (SInt32 x = 0; x < width; ++x)
            if (pi[x]) out[x] = 255;
        return false;
    });
    groups.push_back(std::move(buffer));
    return true;
}

bool XRegionVoxelTests::SubtractRegionFromMask(const X3DRegion& region, XMaskVolume& working) {
    if (!XBoxCandidateIndex::BoxesMayMeet(working.GetBounds(), region.GetBounds())) return false;
    const X3DRect common = working.GetBounds().Intersection(region.GetBounds());
    if (common.IsEmpty()) return false;
    XMaskView mr(region);
    const SInt32 width = common.GetWidth();
    bool cleared = false;
    ForEachRowUntil(common, [&](SInt32 y, SInt32 z) {
        UInt8* pw = working.GetData() + working.OffsetOf(common.itsLeft, y, z);
        const UInt8* pr = mr.IsFull() ? nullptr : mr.At(common.itsLeft, y, z);
        for (SInt32 x = 0; x < width; ++x) {
            if (pw[x] && (!pr || pr[x])) {
                pw[x] = 0;
                cleared = true;
            }
        }
        return false;
    });
    return cleared;
}

X3DRegion XRegionVoxelTests::MakeRegion(const XRegionBuffer& buffer) {
    XLock lock(buffer, kLockRead);
    return X3DRegion(buffer);
}
