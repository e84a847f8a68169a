#include "XLabelScanner.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "XException.h"

namespace {
struct Run {
    SInt32 x0, x1, y, z;
};

struct LabelRuns {
    UInt32 label = 0;
    X3DRect bounds;
    UInt64 voxels = 0;
    std::vector<Run> runs;
};

// Finds a label's entry: a direct table for 8- and 16-bit labels, a hash map
// with a one-entry cache for 32-bit ones; asked once per run, never per voxel.
template <class T>
class LabelIndex {
public:
    LabelIndex() {
        if constexpr (sizeof(T) <= 2) itsTable.assign(size_t(1) << (8 * sizeof(T)), 0);
    }
    LabelRuns& Get(T label, std::vector<LabelRuns>& entries) {
        UInt32 index;
        if constexpr (sizeof(T) <= 2) {
            index = itsTable[label];
            if (index == 0) index = itsTable[label] = Add(label, entries);
        } else {
            if (label == itsLastLabel && itsLastIndex) return entries[itsLastIndex - 1];
            auto [it, added] = itsMap.try_emplace(label, 0);
            if (added) it->second = Add(label, entries);
            index = it->second;
            itsLastLabel = label, itsLastIndex = index;
        }
        return entries[index - 1];
    }

private:
    static UInt32 Add(T label, std::vector<LabelRuns>& entries) {
        entries.emplace_back();
        entries.back().label = UInt32(label);
        return UInt32(entries.size());
    }
    std::vector<UInt32> itsTable;  // label -> entry + 1
    std::unordered_map<T, UInt32> itsMap;
    T itsLastLabel = 0;
    UInt32 itsLastIndex = 0;
};

template <class T>
std::vector<LabelRuns> CollectRuns(const XVolume& volume, UInt32 component) {
    std::vector<LabelRuns> entries;
    LabelIndex<T> index;
    const X3DRect& b = volume.GetBounds();
    const size_t step = volume.GetComponentCount();
    const SInt32 width = b.GetWidth();
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z) {
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y) {
            const T* row = reinterpret_cast<const T*>(volume.GetVoxelAddress(b.itsLeft, y, z)) + (component - 1);
            for (SInt32 x = 0; x < width;) {
                const T label = row[x * step];
                if (label == 0) {
                    ++x;
                    continue;
                }
                const SInt32 start = x;
                for (++x; x < width && row[x * step] == label; ++x) {
                }
                LabelRuns& entry = index.Get(label, entries);
                const SInt32 x0 = b.itsLeft + start, x1 = b.itsLeft + x;
                entry.runs.push_back({x0, x1, y, z});
                entry.voxels += UInt64(x1 - x0);
                entry.bounds = entry.bounds.Union(X3DRect(x0, y, z, x1, y + 1, z + 1));
            }
        }
    }
    return entries;
}

X3DRegion MakeRegion(const LabelRuns& entry) {
    if (entry.voxels == entry.bounds.GetVolume()) return X3DRegion(entry.bounds);
    XMaskVolume mask(entry.bounds);
    for (const Run& r : entry.runs)
        std::memset(mask.GetData() + mask.OffsetOf(r.x0, r.y, r.z), 255, size_t(r.x1 - r.x0));
    return X3DRegion(mask);
}
}  // namespace

std::vector<XLabelScanner::LabelRegion> XLabelScanner::ScanLabels(const XVolume& labels, UInt32 component) {
    if (component < 1 || component > labels.GetComponentCount())
        throw XException(kErrBadArgument, "the label image has no such component");
    std::vector<LabelRuns> entries;
    {
        XLock lock(labels, kLockRead);
        switch (labels.GetType()) {
        case XVoxelType::kUInt8: entries = CollectRuns<UInt8>(labels, component); break;
        case XVoxelType::kUInt16: entries = CollectRuns<UInt16>(labels, component); break;
        case XVoxelType::kUInt32: entries = CollectRuns<UInt32>(labels, component); break;
        case XVoxelType::kFloat32:
            throw XException(kErrBadArgument, "a label image must hold unsigned integer voxels, not floating point");
        }
    }
    std::sort(entries.begin(), entries.end(), [](const LabelRuns& a, const LabelRuns& b) { return a.label < b.label; });
    std::vector<LabelRegion> regions;
    regions.reserve(entries.size());
    for (LabelRuns& entry : entries) {
        regions.push_back({entry.label, MakeRegion(entry)});
        std::vector<Run>().swap(entry.runs);  // free as we go
    }
    return regions;
}
