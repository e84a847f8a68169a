#include "XVolumeStatsTool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "XLockable.h"
#include "XLabelStatsPass.h"
#include "XMaskRuns.h"
#include "XRunningVoxelStats.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class T>
using Running = XRunningVoxelStats<T>;

// Asks the memory for the voxel rows of a box a few rows ahead of their use.
// An object's rows lie far apart in a large image, so reading them one after
// the other waits on memory at every row; asked for early, they arrive
// together while earlier rows are added up.
class XRowPrefetcher {
public:
    XRowPrefetcher(const XVolume& volume, const X3DRect& box, ptrdiff_t rowBytes)
        : itsRow(volume.GetVoxelAddress(box.itsLeft, box.itsTop, box.itsFront)), itsRowBytes(rowBytes),
          itsRowStride(volume.GetRowStride()), itsPlaneStride(volume.GetPlaneStride()), itsHeight(box.GetHeight()),
          itsRowsLeft(SInt64(box.GetHeight()) * box.GetDepth()) {
        for (int i = 0; i < kDistance; ++i) FetchNext();
    }
    // Called once per row, in the box's order: asks for the row kDistance rows ahead.
    void Next() { FetchNext(); }

private:
    static constexpr int kDistance = 12;
    void FetchNext() {
        if (itsRowsLeft <= 0) return;
        __builtin_prefetch(itsRow);
        __builtin_prefetch(itsRow + itsRowBytes - 1);
        if (--itsRowsLeft == 0) return;
        if (++itsY < itsHeight) {
            itsRow += itsRowStride;
        } else {
            itsY = 0;
            itsRow += itsPlaneStride - ptrdiff_t(itsHeight - 1) * itsRowStride;
        }
    }
    const UInt8* itsRow;
    ptrdiff_t itsRowBytes, itsRowStride, itsPlaneStride;
    SInt32 itsHeight, itsY = 0;
    SInt64 itsRowsLeft;
};

// Walks the region's rows inside the volume run by run: mask bytes and voxels
// side by side, by pointer, in the voxels' order.
template <class T>
std::vector<Running<T>> Accumulate(const XVolume& volume, const X3DRegion& region, const X3DRect& common) {
    const UInt32 components = volume.GetComponentCount();
    std::vector<Running<T>> running(components);
    const XMaskVolume* mask = region.GetMaskVolume();
    const SInt32 width = common.GetWidth();
    const ptrdiff_t rowBytes = ptrdiff_t(width) * volume.GetVoxelStride();
    XRowPrefetcher prefetcher(volume, common, rowBytes);
    // Runs kept with the mask are walked instead of its bytes; they number
    // the rows of the whole box, so only when all of it lies in the volume.
    const XRegionRuns* runs = common == region.GetBounds() ? region.GetRowRuns() : nullptr;
    // Short runs may read on up to the volume's right edge (never past it).
    const SInt32 volumeRight = volume.GetBounds().itsRight;
    size_t row = 0;
    for (SInt32 z = common.itsFront; z < common.itsBack; ++z) {
        for (SInt32 y = common.itsTop; y < common.itsBottom; ++y, ++row) {
            prefetcher.Next();
            const T* voxels = reinterpret_cast<const T*>(volume.GetVoxelAddress(common.itsLeft, y, z));
            if (runs) {
                for (const XRegionRuns::Run& run : runs->GetRow(row))
                    Running<T>::AddRun(running.data(), voxels + ptrdiff_t(run.itsStart - common.itsLeft) * components,
                                       run.itsEnd - run.itsStart, components, volumeRight - run.itsStart);
            } else if (!mask) {
                Running<T>::AddRun(running.data(), voxels, width, components);
            } else {
                const UInt8* inside = mask->GetData() + mask->OffsetOf(common.itsLeft, y, z);
                XMaskRuns::ForEachRun(inside, width, [&](SInt32 start, SInt32 end) {
                    Running<T>::AddRun(running.data(), voxels + size_t(start) * components, end - start, components,
                                       volumeRight - (common.itsLeft + start));
                });
            }
        }
    }
    return running;
}
}  // namespace

XVolumeStatsTool::XVolumeStatsTool(UInt32) {}

void XVolumeStatsTool::ApplyTool(const XVolume& volume, const X3DRegion& region) {
    itsResults.clear();
    // The statistics of every label of a timepoint, taken in one pass, when
    // one covers this volume and region: the same values, without the walk.
    if (XLabelStatsPass::Answer(volume, region, itsResults)) return;
    const X3DRect common = volume.GetBounds().Intersection(region.GetBounds());
    if (common.IsEmpty()) return;
    XLock volumeLock(volume, kLockRead);
    const XMaskVolume* mask = region.GetMaskVolume();
    std::optional<XLock> maskLock;
    if (mask) maskLock.emplace(*mask, kLockRead);

    auto collect = [&](auto running) {
        for (const auto& r : running) {
            if (r.count == 0) {
                itsResults.clear();
                return;
            }
            itsResults.push_back({double(r.min), double(r.max), double(r.sum), r.count});
        }
    };
    switch (volume.GetType()) {
    case XVoxelType::kUInt8: collect(Accumulate<UInt8>(volume, region, common)); break;
    case XVoxelType::kUInt16: collect(Accumulate<UInt16>(volume, region, common)); break;
    case XVoxelType::kUInt32: collect(Accumulate<UInt32>(volume, region, common)); break;
    case XVoxelType::kFloat32: collect(Accumulate<float>(volume, region, common)); break;
    }
}

double XVolumeStatsTool::GetMin(UInt32 c) const {
    const Result* r = Find(c);
    return r ? r->min : kNaN;
}

double XVolumeStatsTool::GetMax(UInt32 c) const {
    const Result* r = Find(c);
    return r ? r->max : kNaN;
}

double XVolumeStatsTool::GetMean(UInt32 c) const {
    const Result* r = Find(c);
    return r ? r->sum / double(r->count) : kNaN;
}

double XVolumeStatsTool::GetSum(UInt32 c) const {
    const Result* r = Find(c);
    return r ? r->sum : kNaN;
}

UInt64 XVolumeStatsTool::GetPixCount(UInt32 c) const {
    const Result* r = Find(c);
    return r ? r->count : 0;
}
