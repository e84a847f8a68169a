/*
 * Finds objects as connected sets of voxels, either from a region's mask or by thresholding one
 * component of a volume. Both paths feed rows of voxels into an XRunComponents. It joins runs by
 * the chosen connectivity and makes one region per component, dropping those below the minimum
 * voxel count. A maskless region, or one found to be a single piece, is returned as itself rather
 * than rebuilt.
 */
#include "X3DObjectFinder.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "XException.h"
#include "XRunComponents.h"

namespace {
// The threshold range in the voxel type; empty (low > high) when no value can lie in it.
template <class T>
void TypedRange(double low, double high, T& typedLow, T& typedHigh, bool& empty) {
    if constexpr (std::is_floating_point_v<T>) {
        typedLow = T(low), typedHigh = T(high);
        // A NaN bound fails this comparison, so the range is empty.
        empty = !(low <= high);
    } else {
        // For integer types the bounds are rounded inward and clamped to 0 .. max. For UInt8, 1.5
        // .. 3.2 becomes 2 .. 3, and 300 .. 400 is empty.
        const double maximum = double(std::numeric_limits<T>::max());
        const double lo = std::max(0.0, std::ceil(low)), hi = std::min(maximum, std::floor(high));
        empty = !(lo <= hi);
        typedLow = empty ? T(0) : T(lo), typedHigh = empty ? T(0) : T(hi);
    }
}

template <class T>
void AddThresholdRuns(const XVolume& volume, UInt32 component, double low, double high, XRunComponents& runs) {
    T lo, hi;
    bool empty;
    TypedRange(low, high, lo, hi, empty);
    if (empty) return;
    const X3DRect& b = volume.GetBounds();
    const size_t step = size_t(volume.GetComponentCount());
    const SInt32 width = b.GetWidth();
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z) {
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y) {
            // A volume's components are interleaved, so the row starts at the chosen component's
            // slot and steps by the component count. With 3 components and component 2, x reads
            // slots 1, 4, 7 and so on.
            const T* row = reinterpret_cast<const T*>(volume.GetVoxelAddress(b.itsLeft, y, z)) + (component - 1);
            // Each maximal stretch of in-range voxels becomes one run in volume x. It runs from
            // its first voxel up to, but not including, the first voxel out of range.
            for (SInt32 x = 0; x < width;) {
                const T v = row[x * step];
                // The test is written negated so that a float NaN voxel counts as out of range.
                if (!(v >= lo && v <= hi)) {
                    ++x;
                    continue;
                }
                const SInt32 start = x;
                for (++x; x < width; ++x) {
                    const T w = row[x * step];
                    if (!(w >= lo && w <= hi)) break;
                }
                runs.AddRun(b.itsLeft + start, b.itsLeft + x, y, z);
            }
        }
    }
}
}  // namespace

void X3DObjectFinder::SetThreshold(double low, double high) { itsLow = low, itsHigh = high; }

std::vector<X3DRegion> X3DObjectFinder::ApplyTool(const X3DRegion& region) const {
    if (region.IsEmpty()) return {};
    const X3DRect& box = region.GetBounds();
    const XMaskVolume* mask = region.GetMaskVolume();
    if (!mask) {
        // A plain box is one piece, so only its voxel count can drop it.
        if (region.GetVolume() < itsMinimumVoxels) return {};
        return {region};
    }
    XRunComponents runs(box, itsConnectivity);
    {
        XLock lock(*mask, kLockRead);
        const UInt8* row = mask->GetData();
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y, row += mask->GetRowStride())
                runs.AddMaskRow(row, box.itsLeft, box.GetWidth(), y, z);
    }
    // A region of one piece is its own object: the same voxels as a copy made from its runs.
    if (runs.CountComponents() == 1) {
        if (region.GetVolume() < itsMinimumVoxels) return {};
        return {region};
    }
    // With several pieces, each becomes its own region and the small ones are dropped.
    return runs.MakeRegions(itsMinimumVoxels);
}

std::vector<X3DRegion> X3DObjectFinder::ApplyTool(const XVolume& volume, UInt32 component) const {
    // Components are numbered from 1. Zero, or a number above the volume's count, throws instead
    // of reading another channel.
    if (component < 1 || component > volume.GetComponentCount())
        throw XException(kErrBadArgument, "the volume has no such component");
    const X3DRect& box = volume.GetBounds();
    if (box.IsEmpty()) return {};
    XRunComponents runs(box, itsConnectivity);
    {
        // The lock covers the reading of every row; the regions are made after it is released.
        XLock lock(volume, kLockRead);
        switch (volume.GetType()) {
        case XVoxelType::kUInt8: AddThresholdRuns<UInt8>(volume, component, itsLow, itsHigh, runs); break;
        case XVoxelType::kUInt16: AddThresholdRuns<UInt16>(volume, component, itsLow, itsHigh, runs); break;
        case XVoxelType::kUInt32: AddThresholdRuns<UInt32>(volume, component, itsLow, itsHigh, runs); break;
        case XVoxelType::kFloat32: AddThresholdRuns<float>(volume, component, itsLow, itsHigh, runs); break;
        }
    }
    return runs.MakeRegions(itsMinimumVoxels);
}
