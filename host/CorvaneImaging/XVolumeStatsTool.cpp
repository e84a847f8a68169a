#include "XVolumeStatsTool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "XLockable.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sums are exact for integer voxels.
template <class T>
using Accumulator = std::conditional_t<std::is_floating_point_v<T>, double, UInt64>;

template <class T>
struct Running {
    T min = std::numeric_limits<T>::max();
    T max = std::numeric_limits<T>::lowest();
    Accumulator<T> sum = 0;
    UInt64 count = 0;

    void Add(T v) {
        min = std::min(min, v), max = std::max(max, v);
        sum += v;
        ++count;
    }
};

// Walks the region's rows inside the volume: mask bytes and voxels side by side, by pointer.
template <class T>
std::vector<Running<T>> Accumulate(const XVolume& volume, const X3DRegion& region, const X3DRect& common) {
    const UInt32 components = volume.GetComponentCount();
    std::vector<Running<T>> running(components);
    const XMaskVolume* mask = region.GetMaskVolume();
    const SInt32 width = common.GetWidth();
    for (SInt32 z = common.itsFront; z < common.itsBack; ++z) {
        for (SInt32 y = common.itsTop; y < common.itsBottom; ++y) {
            const T* voxels = reinterpret_cast<const T*>(volume.GetVoxelAddress(common.itsLeft, y, z));
            const UInt8* inside = mask ? mask->GetData() + mask->OffsetOf(common.itsLeft, y, z) : nullptr;
            if (components == 1) {
                Running<T>& r = running[0];
                if (inside) {
                    for (SInt32 x = 0; x < width; ++x)
                        if (inside[x]) r.Add(voxels[x]);
                } else {
                    for (SInt32 x = 0; x < width; ++x) r.Add(voxels[x]);
                }
                continue;
            }
            for (SInt32 x = 0; x < width; ++x, voxels += components) {
                if (inside && !inside[x]) continue;
                for (UInt32 c = 0; c < components; ++c) running[c].Add(voxels[c]);
            }
        }
    }
    return running;
}
}  // namespace

XVolumeStatsTool::XVolumeStatsTool(UInt32) {}

void XVolumeStatsTool::ApplyTool(const XVolume& volume, const X3DRegion& region) {
    itsResults.clear();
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
