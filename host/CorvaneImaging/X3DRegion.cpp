/*
 * Holds a set of voxels as a tight bounding box with a voxel count and, unless every voxel of the
 * box is set, a mask over exactly that box. Builders such as SetFromMask and FromTightMask shrink
 * the box to the set voxels and drop a full mask. Set operations paint both operands into one mask
 * and rebuild through the mask constructor. Streams hold the mask as alternating clear and set run
 * lengths. A canonical, tight stream keeps its run bytes and decodes them only on the first Mask
 * call, and copies of the region share that decoded mask.
 */
#include "X3DRegion.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "CorvaneInternalError.h"
#include "XException.h"
#include "XLabelStatsPass.h"
#include "XMaskRuns.h"

// Shared by every copy of a region read from a stream. The once_flag decodes the runs into itsMask
// a single time even when several threads ask at once, and itsResident records that this has
// happened.
struct X3DRegion::XDeferredMask {
    X3DRect itsBounds;
    std::shared_ptr<const std::vector<UInt8>> itsRuns;
    std::once_flag itsDecoded;
    std::atomic<bool> itsResident{false};
    XMaskVolume itsMask;
};

X3DRegion::X3DRegion(const X3DRect& box) {
    if (box.IsEmpty()) return;
    // The voxel count is kept in 32 bits, so a 65536 x 65536 x 1 box, with 2^32 voxels, throws.
    if (box.GetVolume() > UINT32_MAX) throw XException(kErrBadArgument, "region too large");
    itsBounds = box;
    itsVolume = static_cast<UInt32>(box.GetVolume());
}

X3DRegion::X3DRegion(const X3DRect& bounds, const UInt8* mask) { SetFromMask(bounds, mask); }

X3DRegion::X3DRegion(const XMaskVolume& mask) { SetFromMask(mask.GetBounds(), mask.GetData()); }

// The caller's count must match the mask's set voxels and the mask's box must already be tight;
// neither is checked. A count equal to the box volume drops the mask, so 8 voxels in a 2 x 2 x 2
// box give a maskless region.
X3DRegion X3DRegion::FromTightMask(XMaskVolume&& mask, UInt32 count) {
    X3DRegion region;
    if (count == 0 || mask.GetBounds().IsEmpty()) return region;
    region.itsBounds = mask.GetBounds();
    region.itsVolume = count;
    if (count != mask.GetBounds().GetVolume()) region.itsMask = std::make_shared<XMaskVolume>(std::move(mask));
    return region;
}

X3DRegion X3DRegion::FromTightMask(XMaskVolume&& mask, UInt32 count, XRegionRuns&& runs) {
    XAssertAt(runs.IsFinished() && runs.GetBounds() == mask.GetBounds(), "X3DRegion", __LINE__);
    X3DRegion region = FromTightMask(std::move(mask), count);
    // Runs are kept only alongside a kept mask; a full box has no use for them.
    if (region.itsMask) region.itsRowRuns = std::make_shared<const XRegionRuns>(std::move(runs));
    return region;
}

void X3DRegion::SetFromMask(const X3DRect& bounds, const UInt8* mask) {
    // Everything is cleared first, so an empty mask or a throw below leaves an empty region.
    itsBounds = X3DRect();
    itsVolume = 0;
    itsMask.reset();
    itsRuns.reset();
    itsRowRuns.reset();
    itsDeferred.reset();
    if (bounds.IsEmpty()) return;
    const SInt32 w = bounds.GetWidth(), h = bounds.GetHeight(), d = bounds.GetDepth();
    SInt32 minX = w, minY = h, minZ = d, maxX = -1, maxY = -1, maxZ = -1;
    UInt64 count = 0;
    const UInt8* p = mask;
    // The mask is read as d planes of h rows of w bytes, with no padding.
    for (SInt32 z = 0; z < d; ++z) {
        for (SInt32 y = 0; y < h; ++y, p += w) {
            SInt32 first = -1, last = -1;
            XMaskRuns::ForEachRun(p, w, [&](SInt32 start, SInt32 end) {
                if (first < 0) first = start;
                last = end - 1;
                count += UInt64(end - start);
            });
            if (first < 0) continue;
            // In bounds starting at x 10, a row whose first set byte is at 1 and last at 2 widens
            // the tight box to at least x 11 .. 13.
            minX = std::min(minX, first), maxX = std::max(maxX, last);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
        }
    }
    if (count == 0) return;
    if (count > UINT32_MAX) throw XException(kErrBadArgument, "region too large");
    X3DRect tight(bounds.itsLeft + minX, bounds.itsTop + minY, bounds.itsFront + minZ, bounds.itsLeft + maxX + 1,
                  bounds.itsTop + maxY + 1, bounds.itsFront + maxZ + 1);
    itsBounds = tight;
    itsVolume = static_cast<UInt32>(count);
    if (count == tight.GetVolume()) return;  // a full box needs no mask

    auto tightMask = std::make_shared<XMaskVolume>(tight);
    UInt8* out = tightMask->GetData();
    const size_t rowBytes = size_t(tight.GetWidth());
    for (SInt32 z = minZ; z <= maxZ; ++z)
        for (SInt32 y = minY; y <= maxY; ++y, out += rowBytes)
            std::memcpy(out, mask + (size_t(z) * h + y) * w + minX, rowBytes);
    itsMask = std::move(tightMask);
}

XMaskVolume X3DRegion::MakeMask() const {
    if (const XMaskVolume* mask = Mask()) return *mask;
    // A maskless region is a full box, so every byte of its mask is 255.
    return XMaskVolume(itsBounds, 255);
}

bool X3DRegion::Contains(SInt32 x, SInt32 y, SInt32 z) const {
    if (!itsBounds.Contains(x, y, z)) return false;
    const XMaskVolume* mask = Mask();
    return !mask || mask->GetData()[mask->OffsetOf(x, y, z)] != 0;
}

namespace {
// Sets in `out` (a mask over its own box) every voxel of `region` inside that box.
void PaintInto(XMaskVolume& out, const X3DRegion& region) {
    // Bytes are ORed in, so painting two regions into one mask leaves their union. Bytes outside
    // the region's box are left untouched.
    X3DRect common = out.GetBounds().Intersection(region.GetBounds());
    if (common.IsEmpty()) return;
    const XMaskVolume* mask = region.GetMaskVolume();
    const SInt32 width = common.GetWidth();
    for (SInt32 z = common.itsFront; z < common.itsBack; ++z) {
        for (SInt32 y = common.itsTop; y < common.itsBottom; ++y) {
            UInt8* dst = out.GetData() + out.OffsetOf(common.itsLeft, y, z);
            if (!mask) {
                std::memset(dst, 255, size_t(width));
                continue;
            }
            const UInt8* src = mask->GetData() + mask->OffsetOf(common.itsLeft, y, z);
            for (SInt32 x = 0; x < width; ++x) dst[x] |= src[x];
        }
    }
}
}  // namespace

X3DRegion X3DRegion::Union(const X3DRegion& other) const {
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return other;
    // The mask covers the box around both regions. Rebuilding through the mask constructor drops
    // the mask when the union fills that box.
    XMaskVolume mask(itsBounds.Union(other.itsBounds));
    PaintInto(mask, *this);
    PaintInto(mask, other);
    return X3DRegion(mask);
}

X3DRegion X3DRegion::Sect(const X3DRegion& other) const {
    X3DRect common = itsBounds.Intersection(other.itsBounds);
    if (common.IsEmpty()) return X3DRegion();
    // Two full boxes intersect in a full box, so no mask is needed.
    if (!HasMask() && !other.HasMask()) return X3DRegion(common);
    XMaskVolume mine(common), theirs(common);
    PaintInto(mine, *this);
    PaintInto(theirs, other);
    UInt8* a = mine.GetData();
    const UInt8* b = theirs.GetData();
    // Painted bytes may be 255 or a mask's own non-zero values, so set voxels are tested as
    // non-zero and written as 255.
    for (size_t i = 0, n = mine.GetSize(); i < n; ++i) a[i] = (a[i] && b[i]) ? 255 : 0;
    return X3DRegion(mine);
}

bool X3DRegion::Intersects(const X3DRegion& other) const {
    X3DRect common = itsBounds.Intersection(other.itsBounds);
    if (common.IsEmpty()) return false;
    // Two overlapping full boxes always share a voxel. Otherwise voxels are tested one by one,
    // stopping at the first shared one.
    if (!HasMask() && !other.HasMask()) return true;
    for (SInt32 z = common.itsFront; z < common.itsBack; ++z)
        for (SInt32 y = common.itsTop; y < common.itsBottom; ++y)
            for (SInt32 x = common.itsLeft; x < common.itsRight; ++x)
                if (Contains(x, y, z) && other.Contains(x, y, z)) return true;
    return false;
}

// Averages voxel positions: the x, y and z sums over all voxels are divided by the count, and each
// result is then scaled by its calibration factor.
void X3DRegion::CalculateCentroid(const X3DPointF& calibration, X3DPointF& centroid, X3DPointF& calCentroid) const {
    if (itsVolume == 0) {
        centroid = calCentroid = X3DPointF();
        return;
    }
    double sx = 0, sy = 0, sz = 0;
    if (!HasMask()) {
        // Summed in 64 bits: the sum of two far coordinates overflows 32.
        sx = double(SInt64(itsBounds.itsLeft) + itsBounds.itsRight - 1) / 2.0 * double(itsVolume);
        sy = double(SInt64(itsBounds.itsTop) + itsBounds.itsBottom - 1) / 2.0 * double(itsVolume);
        sz = double(SInt64(itsBounds.itsFront) + itsBounds.itsBack - 1) / 2.0 * double(itsVolume);
    } else if (itsRowRuns && XLabelStatsPass::AnswerPositionSums(*this, sx, sy, sz)) {
        // The same sums, taken for every label of a label image in one pass.
    } else if (itsRowRuns) {
        // The same sums row by row, from the runs kept with the mask.
        size_t row = 0;
        // The row index counts rows plane by plane to match GetRow, and run positions are used as
        // absolute x.
        for (SInt32 z = itsBounds.itsFront; z < itsBounds.itsBack; ++z) {
            for (SInt32 y = itsBounds.itsTop; y < itsBounds.itsBottom; ++y, ++row) {
                SInt64 rowCount = 0, rowX = 0;
                for (const XRegionRuns::Run& run : itsRowRuns->GetRow(row)) {
                    const SInt64 n = SInt64(run.itsEnd) - run.itsStart;
                    rowCount += n;
                    // A run's x sum is an arithmetic series: start 2 and end 5 give (2 + 4) * 3 /
                    // 2 = 9 = 2 + 3 + 4. The product is always even, so the division is exact.
                    rowX += (SInt64(run.itsStart) + SInt64(run.itsEnd) - 1) * n / 2;
                }
                sx += double(rowX);
                sy += double(rowCount) * y;
                sz += double(rowCount) * z;
            }
        }
    } else {
        const UInt8* p = Mask()->GetData();
        const SInt32 width = itsBounds.GetWidth();
        for (SInt32 z = itsBounds.itsFront; z < itsBounds.itsBack; ++z) {
            for (SInt32 y = itsBounds.itsTop; y < itsBounds.itsBottom; ++y, p += width) {
                // The row's count and sum of x run by run: exact integers however they are added up.
                UInt64 count = 0, offsets = 0;
                XMaskRuns::ForEachRun(p, width, [&](SInt32 start, SInt32 end) {
                    count += UInt64(end - start);
                    offsets += (UInt64(start) + UInt64(end - 1)) * UInt64(end - start) / 2;
                });
                // Here runs are offsets within the row, so the box's left edge is added once per
                // voxel.
                const SInt64 rowCount = SInt64(count), rowX = rowCount * itsBounds.itsLeft + SInt64(offsets);
                sx += double(rowX);
                sy += double(rowCount) * y;
                sz += double(rowCount) * z;
            }
        }
    }
    centroid = X3DPointF(float(sx / itsVolume), float(sy / itsVolume), float(sz / itsVolume));
    calCentroid = X3DPointF(centroid.x * calibration.x, centroid.y * calibration.y, centroid.z * calibration.z);
}

namespace {
// Seven bits go in each byte, lowest first, with the high bit set on every byte but the last, so
// 300 becomes 0xAC, 0x02.
void PutVarint(std::vector<UInt8>& out, UInt64 value) {
    while (value >= 0x80) {
        out.push_back(static_cast<UInt8>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<UInt8>(value));
}

// Reads one variable-length integer; false when the bytes end or it overflows.
bool GetVarint(const UInt8*& p, const UInt8* end, UInt64& value) {
    value = 0;
    // At most ten bytes are read; a tenth byte that still has its high bit set fails.
    for (int shift = 0; shift < 64; shift += 7) {
        if (p == end) return false;
        UInt8 byte = *p++;
        value |= UInt64(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

// The mask over `bounds` of checked runs (they cover the box exactly).
XMaskVolume DecodeRuns(const X3DRect& bounds, const std::vector<UInt8>& runs) {
    XMaskVolume mask(bounds);
    UInt8* const data = mask.GetData();
    size_t at = 0;
    bool set = false;
    // Runs alternate, starting with a clear run. Clear runs only move the position, while set runs
    // fill their bytes.
    for (const UInt8 *p = runs.data(), *end = p + runs.size(); p < end; set = !set) {
        UInt64 length;
        GetVarint(p, end, length);
        if (set && length) XMaskRuns::SetBytes(data + at, size_t(length));
        at += size_t(length);
    }
    return mask;
}

// The mask's bytes as one sequence of alternating clear and set runs (clear first).
std::vector<UInt8> EncodeRuns(const XMaskVolume& mask) {
    std::vector<UInt8> out;
    const UInt8* data = mask.GetData();
    const size_t size = mask.GetSize();
    // Reserved for about two runs per row plus two; the vector grows if the mask has more.
    out.reserve(size_t(mask.GetBounds().GetHeight()) * size_t(mask.GetBounds().GetDepth()) * 2 + 2);
    bool set = false;
    // A mask whose first byte is set starts with an empty clear run, so the bytes 255, 0 encode as
    // 0, 1, 1.
    for (size_t at = 0; at < size; set = !set) {
        const size_t end = set ? XMaskRuns::NextClear(data, at, size) : XMaskRuns::NextSet(data, at, size);
        PutVarint(out, UInt64(end - at));
        at = end;
    }
    return out;
}
}  // namespace

// Writes the six bounds, the voxel count and a mask flag, then, when there is a mask, the run byte
// count and the run bytes.
void X3DRegion::WriteStream2(XStream& stream, UInt32) const {
    for (SInt32 v : {itsBounds.itsLeft, itsBounds.itsTop, itsBounds.itsFront, itsBounds.itsRight, itsBounds.itsBottom,
                     itsBounds.itsBack})
        stream.Write32(static_cast<UInt32>(v));
    stream.Write32(itsVolume);
    stream.Write8(HasMask() ? 1 : 0);
    if (!HasMask()) return;
    // Runs kept from reading are written back unchanged, without decoding the mask.
    if (itsRuns) {
        stream.WriteCount(itsRuns->size(), "the mask size of a region");
        stream.WriteBuffer8(itsRuns->data(), itsRuns->size());
        return;
    }
    std::vector<UInt8> runs = EncodeRuns(*itsMask);
    stream.WriteCount(runs.size(), "the mask size of a region");
    stream.WriteBuffer8(runs.data(), runs.size());
}

void X3DRegion::ReadStream2(XStream& stream, UInt32) {
    SInt32 v[6];
    for (SInt32& value : v) value = static_cast<SInt32>(stream.Read32());
    X3DRect bounds(v[0], v[1], v[2], v[3], v[4], v[5]);
    UInt32 volume = stream.Read32();
    UInt8 hasMask = stream.Read8();
    auto corrupt = [](const char* why) { return XException(kErrStreamCorrupt, XString("region: ") + why); };
    // Extents are checked in 64 bits: far-apart coordinates would overflow the box's own arithmetic.
    for (int axis = 0; axis < 3; ++axis) {
        const SInt64 extent = SInt64(v[axis + 3]) - v[axis];
        if (extent < 0) throw corrupt("negative extent");
        if (extent > INT32_MAX) throw corrupt("extent out of range");
    }
    // A region counts its voxels in 32 bits; a larger box would also overflow its 64-bit voxel count.
    const UInt64 area = UInt64(bounds.GetWidth()) * UInt64(bounds.GetHeight());
    // Checks width * height * depth <= UINT32_MAX by division, so the product is never formed. A
    // 65536 x 65536 x 1 box is refused.
    if (bounds.GetDepth() > 0 && area > UINT32_MAX / UInt64(bounds.GetDepth())) throw corrupt("box too large");

    if (!hasMask) {
        // A maskless region is a full box, so its count must equal the box volume.
        if (bounds.GetVolume() != volume) throw corrupt("voxel count does not match its box");
        *this = X3DRegion(bounds);
        return;
    }
    // A masked region needs a non-empty box of at most kMaxMaskVoxels voxels.
    if (bounds.IsEmpty() || bounds.GetVolume() > kMaxMaskVoxels) throw corrupt("mask box out of range");
    UInt32 byteCount = stream.ReadCount(1);
    std::vector<UInt8> runs(byteCount);
    stream.ReadBuffer8(runs.data(), byteCount);

    // Check the runs cover the box exactly before allocating the mask, and
    // find the box of the set voxels: a run over several rows spans every x,
    // over several planes every y too. The runs are canonical when they are
    // what writing the mask gives: shortest encodings, and no empty run but
    // the first. The box holds at most kMaxMaskVoxels voxels, so positions fit 32 bits.
    const UInt32 width = UInt32(bounds.GetWidth()), height = UInt32(bounds.GetHeight());
    // With no set run these keep their starting values, so the box counts as not tight and the
    // region ends up empty through SetFromMask.
    UInt32 minX = width, maxX = 0, minY = height, maxY = 0, minZ = UINT32_MAX, maxZ = 0;
    UInt64 covered = 0, setCount = 0;
    bool set = false, canonical = true;
    // The position `covered` as x, y, z, moved on by runs: most runs stay in
    // their row, so dividing is needed only when one crosses rows.
    UInt32 x = 0, y = 0, z = 0;
    // `value` (at least `limit`) split into whole limits and a rest; a few are subtracted, more divided.
    auto split = [](UInt32 value, UInt32 limit, UInt32& rest) {
        // Width 4 and value 6: 6 >> 2 = 1 is below 4, so the loop subtracts once, giving 1 whole
        // and a rest of 2. A value of four limits or more is divided instead.
        UInt32 whole = 0;
        if ((value >> 2) < limit) {
            for (; value >= limit; value -= limit) ++whole;
        } else {
            whole = value / limit;
            value -= whole * limit;
        }
        rest = value;
        return whole;
    };
    // Moves the position on by n voxels, x first, carrying whole rows into y and whole planes into
    // z.
    auto advance = [&](UInt32 n) {
        const UInt32 toX = x + n;
        if (toX < width) {
            x = toX;
            return;
        }
        const UInt32 toY = y + split(toX, width, x);
        if (toY < height) {
            y = toY;
            return;
        }
        z += split(toY, height, y);
    };
    for (const UInt8 *p = runs.data(), *end = p + runs.size(); p < end; set = !set) {
        const UInt8* start = p;
        UInt64 run;
        // A varint that never ends, or a run longer than the voxels left in the box, is refused
        // before the position moves.
        if (!GetVarint(p, end, run) || run > bounds.GetVolume() - covered) throw corrupt("bad mask runs");
        // Runs are canonical when each varint is one byte or ends in a non-zero byte, and no run
        // after the first is zero, which is what EncodeRuns produces.
        canonical = canonical && (p - start == 1 || p[-1] != 0) && (run != 0 || start == runs.data());
        if (set && run) {
            const UInt32 firstX = x, firstY = y, firstZ = z;
            // advance(run - 1) lands on the run's last voxel and advance(1) steps past it. In a
            // row of width 4, a run of 5 starting at x 2 ends at x 2 of the next row.
            advance(UInt32(run) - 1);
            const UInt32 lastX = x, lastY = y, lastZ = z;
            advance(1);
            minZ = std::min(minZ, firstZ), maxZ = std::max(maxZ, lastZ);
            if (firstZ != lastZ) {
                minY = 0, maxY = height - 1, minX = 0, maxX = width - 1;
            } else {
                minY = std::min(minY, firstY), maxY = std::max(maxY, lastY);
                if (firstY != lastY) minX = 0, maxX = width - 1;
                else minX = std::min(minX, firstX), maxX = std::max(maxX, lastX);
            }
            setCount += run;
        } else {
            advance(UInt32(run));
        }
        covered += run;
    }
    // Every voxel of the box must be covered exactly once, and the set runs must add up to the
    // stored count.
    if (covered != bounds.GetVolume() || setCount != volume) throw corrupt("mask runs do not match the box");
    // The box is tight when the ranges found above reach every face of it.
    const bool tight = minX == 0 && maxX == width - 1 && minY == 0 && maxY == height - 1 && minZ == 0 &&
                       maxZ == UInt32(bounds.GetDepth()) - 1;
    if (tight && canonical) {
        // As written by this program: the mask waits in its runs until asked for.
        *this = X3DRegion();
        itsBounds = bounds;
        itsVolume = volume;
        // A full box keeps neither runs nor a mask.
        if (volume == bounds.GetVolume()) return;  // a full box needs no mask
        itsRuns = std::make_shared<const std::vector<UInt8>>(std::move(runs));
        // The mask is decoded from these runs on the first Mask call.
        itsDeferred = std::make_shared<XDeferredMask>();
        itsDeferred->itsBounds = bounds;
        itsDeferred->itsRuns = itsRuns;
        return;
    }
    XMaskVolume mask = DecodeRuns(bounds, runs);
    if (!tight) {
        // A box wider than its voxels (not written by this program) shrinks to them.
        SetFromMask(bounds, mask.GetData());
        return;
    }
    *this = FromTightMask(std::move(mask), volume);
}

const XMaskVolume* X3DRegion::Mask() const {
    if (!itsDeferred) return itsMask.get();
    XDeferredMask& deferred = *itsDeferred;
    // call_once makes concurrent first calls decode only once, and every caller gets the same
    // mask.
    std::call_once(deferred.itsDecoded, [&] {
        deferred.itsMask = DecodeRuns(deferred.itsBounds, *deferred.itsRuns);
        deferred.itsResident = true;
    });
    return &deferred.itsMask;
}

// Only a deferred mask that has not yet been decoded is not resident.
bool X3DRegion::IsMaskResident() const { return !itsDeferred || itsDeferred->itsResident; }

UInt64 X3DRegion::GetStreamUsage() const {
    // Six bounds and the count take four bytes each and the mask flag one, as WriteStream2 writes
    // them. A mask adds its four-byte run count and the run bytes, which are encoded afresh when
    // none are kept.
    UInt64 usage = 6 * 4 + 4 + 1;
    if (HasMask()) usage += 4 + (itsRuns ? itsRuns->size() : EncodeRuns(*Mask()).size());
    return usage;
}

bool X3DRegion::operator==(const X3DRegion& other) const {
    if (itsBounds != other.itsBounds || itsVolume != other.itsVolume) return false;
    // A maskless region equals only another maskless one with the same box and count.
    if (!HasMask() || !other.HasMask()) return !HasMask() && !other.HasMask();
    // Identical run bytes decode to identical masks, so neither mask needs to be built.
    if (itsRuns && other.itsRuns && *itsRuns == *other.itsRuns) return true;
    const XMaskVolume* mine = Mask();
    const UInt8* a = mine->GetData();
    const UInt8* b = other.Mask()->GetData();
    for (size_t i = 0, n = mine->GetSize(); i < n; ++i)
        if ((a[i] != 0) != (b[i] != 0)) return false;
    return true;
}

namespace {
// Flattens along axis 0 (x), 1 (y) or 2 (z).
X3DRegion MergeAlong(const X3DRegion& region, int axis) {
    if (region.IsEmpty()) return X3DRegion();
    X3DRect flat = region.GetBounds();
    if (axis == 0) flat.itsRight = flat.itsLeft + 1;
    if (axis == 1) flat.itsBottom = flat.itsTop + 1;
    if (axis == 2) flat.itsBack = flat.itsFront + 1;
    const XMaskVolume* mask = region.GetMaskVolume();
    if (!mask) return X3DRegion(flat);
    XMaskVolume out(flat);
    const X3DRect& b = region.GetBounds();
    const UInt8* in = mask->GetData();
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
            for (SInt32 x = b.itsLeft; x < b.itsRight; ++x, ++in)
                if (*in)
                    out.GetData()[out.OffsetOf(axis == 0 ? flat.itsLeft : x, axis == 1 ? flat.itsTop : y,
                                               axis == 2 ? flat.itsFront : z)] = 1;
    return X3DRegion(out);
}
}  // namespace

// XY merge flattens z, XZ merge flattens y and YZ merge flattens x.
X3DRegion X3DRegion::XYMergeToRegion() const { return MergeAlong(*this, 2); }
X3DRegion X3DRegion::XZMergeToRegion() const { return MergeAlong(*this, 1); }
X3DRegion X3DRegion::YZMergeToRegion() const { return MergeAlong(*this, 0); }
