#include "XRegionVoxelTests.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "XBoxCandidateIndex.h"
#include "XLayoutForVolumeTool.h"
#include "XMaskVolume.h"

namespace {
// A region's voxels, locked while the view lives, addressed by global coordinates.
class XMaskView {
public:
    explicit XMaskView(const X3DRegion& region) : itsMask(region.GetMaskVolume()) {
        if (!itsMask) return;
        itsLock.emplace(*itsMask, kLockRead);
        itsLayout = XLayoutForVolumeTool::GetLayoutForVolume(*itsMask);
    }
    // Every voxel of the box is set (the region keeps no mask).
    bool IsFull() const { return itsMask == nullptr; }
    // The byte of voxel (x, y, z), which must lie in the box; consecutive x follow.
    const UInt8* At(SInt32 x, SInt32 y, SInt32 z) const { return itsLayout.itsData + itsLayout.OffsetOf({x, y, z}); }

private:
    const XMaskVolume* itsMask;
    std::optional<XLock> itsLock;
    XHyperLayout<3, const unsigned char> itsLayout;
};

// A buffer's byte at voxel (x, y, z) through its layout.
inline UInt8* BufferAt(const XHyperLayout<3, unsigned char>& layout, SInt32 x, SInt32 y, SInt32 z) {
    return layout.itsData + layout.OffsetOf({x, y, z});
}

// Row kernels: byte accumulators and masks instead of branches, so that the
// compiler turns them into vector code. Each answers for its whole row.
bool AnySet(const UInt8* p, SInt32 count) {
    UInt8 any = 0;
    for (SInt32 x = 0; x < count; ++x) any |= p[x];
    return any != 0;
}

bool AllSet(const UInt8* p, SInt32 count) {
    UInt8 all = 1;
    for (SInt32 x = 0; x < count; ++x) all &= UInt8(p[x] != 0);
    return all != 0;
}

bool AnyBothSet(const UInt8* a, const UInt8* b, SInt32 count) {
    UInt8 any = 0;
    for (SInt32 x = 0; x < count; ++x) any |= UInt8((a[x] != 0) & (b[x] != 0));
    return any != 0;
}

// A voxel set in `inner` but not in `container`.
bool AnyMissing(const UInt8* inner, const UInt8* container, SInt32 count) {
    UInt8 any = 0;
    for (SInt32 x = 0; x < count; ++x) any |= UInt8((inner[x] != 0) & (container[x] == 0));
    return any != 0;
}

// out = source's byte where `where` is set, else 0; true when any written byte is set.
bool CopyWhere(UInt8* __restrict out, const UInt8* __restrict source, const UInt8* __restrict where, SInt32 count) {
    UInt8 any = 0;
    for (SInt32 x = 0; x < count; ++x) {
        const UInt8 value = source[x] & UInt8(-UInt8(where[x] != 0));
        out[x] = value;
        any |= value;
    }
    return any != 0;
}

// out = 255 where `source` is set, else 0.
bool MarkSet(UInt8* __restrict out, const UInt8* __restrict source, SInt32 count) {
    UInt8 any = 0;
    for (SInt32 x = 0; x < count; ++x) {
        const UInt8 value = UInt8(-UInt8(source[x] != 0));
        out[x] = value;
        any |= value;
    }
    return any != 0;
}

// Clears the bytes of `working` where `region` is set; true when a set byte was cleared.
bool ClearWhere(UInt8* __restrict working, const UInt8* __restrict region, SInt32 count) {
    UInt8 any = 0;
    for (SInt32 x = 0; x < count; ++x) {
        const UInt8 hit = UInt8(-UInt8((working[x] != 0) & (region[x] != 0)));
        any |= hit;
        working[x] &= UInt8(~hit);
    }
    return any != 0;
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
        return AnyBothSet(ma.At(common.itsLeft, y, z), mb.At(common.itsLeft, y, z), width);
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

    auto buffer = std::make_unique<XRegionBuffer>(common);
    const SInt32 width = common.GetWidth();
    bool found = false;
    XLock bufferLock(*buffer, kLockReadWrite);
    const XHyperLayout<3, unsigned char> layout = XLayoutForVolumeTool::GetLayoutForVolume(*buffer);
    ForEachRowUntil(common, [&](SInt32 y, SInt32 z) {
        UInt8* out = BufferAt(layout, common.itsLeft, y, z);
        if (source.IsFull() && partner.IsFull()) {
            std::memset(out, 255, size_t(width));
            found = true;
            return false;
        }
        if (source.IsFull())
            found |= MarkSet(out, partner.At(common.itsLeft, y, z), width);
        else if (partner.IsFull()) {
            const UInt8* row = source.At(common.itsLeft, y, z);
            std::memcpy(out, row, size_t(width));
            found |= AnySet(row, width);
        } else
            found |= CopyWhere(out, source.At(common.itsLeft, y, z), partner.At(common.itsLeft, y, z), width);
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
        return AnyMissing(inner.At(box.itsLeft, y, z), pc, width);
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
    auto buffer = std::make_unique<XRegionBuffer>(box);
    const SInt32 width = box.GetWidth();
    XLock bufferLock(*buffer, kLockReadWrite);
    const XHyperLayout<3, unsigned char> layout = XLayoutForVolumeTool::GetLayoutForVolume(*buffer);
    ForEachRowUntil(box, [&](SInt32 y, SInt32 z) {
        UInt8* out = BufferAt(layout, box.itsLeft, y, z);
        if (mi.IsFull()) {
            std::memset(out, 255, size_t(width));
            return false;
        }
        MarkSet(out, mi.At(box.itsLeft, y, z), width);
        return false;
    });
    groups.push_back(std::move(buffer));
    return true;
}

bool XRegionVoxelTests::SubtractRegionFromMask(const X3DRegion& region,
                                               const XHyperLayout<3, unsigned char>& working) {
    const X3DRect box(working.itsOrigin[0], working.itsOrigin[1], working.itsOrigin[2],
                      working.itsOrigin[0] + SInt32(working.itsDimensions[0]),
                      working.itsOrigin[1] + SInt32(working.itsDimensions[1]),
                      working.itsOrigin[2] + SInt32(working.itsDimensions[2]));
    if (!XBoxCandidateIndex::BoxesMayMeet(box, region.GetBounds())) return false;
    const X3DRect common = box.Intersection(region.GetBounds());
    if (common.IsEmpty()) return false;
    XMaskView mr(region);
    const SInt32 width = common.GetWidth();
    bool cleared = false;
    ForEachRowUntil(common, [&](SInt32 y, SInt32 z) {
        UInt8* pw = BufferAt(working, common.itsLeft, y, z);
        if (mr.IsFull()) {
            cleared |= AnySet(pw, width);
            std::memset(pw, 0, size_t(width));
        } else {
            cleared |= ClearWhere(pw, mr.At(common.itsLeft, y, z), width);
        }
        return false;
    });
    return cleared;
}

X3DRegion XRegionVoxelTests::MakeRegion(const XRegionBuffer& buffer) {
    XLock lock(buffer, kLockRead);
    return X3DRegion(buffer.GetBounds(), buffer.GetData());
}

X3DRegion XRegionVoxelTests::MakeUnionRegion(const XRegionBufferList& buffers) {
    // One mask over all the boxes, painted once per buffer: the same region as
    // uniting them pairwise, without a new mask per step.
    X3DRect box;
    for (const auto& buffer : buffers) box = box.Union(buffer->GetBounds());
    if (box.IsEmpty()) return X3DRegion();
    XMaskVolume mask(box, 0);
    for (const auto& buffer : buffers) {
        XLock lock(*buffer, kLockRead);
        const X3DRect part = buffer->GetBounds();
        const auto layout = XLayoutForVolumeTool::GetLayoutForVolume(std::as_const(*buffer));
        const SInt32 width = part.GetWidth();
        ForEachRowUntil(part, [&](SInt32 y, SInt32 z) {
            UInt8* out = mask.GetData() + mask.OffsetOf(part.itsLeft, y, z);
            const UInt8* in = layout.itsData + layout.OffsetOf({part.itsLeft, y, z});
            for (SInt32 x = 0; x < width; ++x) out[x] |= in[x];
            return false;
        });
    }
    return X3DRegion(mask);
}
