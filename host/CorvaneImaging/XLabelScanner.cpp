#include "XLabelScanner.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <unordered_map>

#include "XException.h"
#include "XMaskRuns.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// A run of one label along x, in the one list of every label's runs.
struct Run {
    SInt32 x0, x1, y, z;
    UInt32 entry;
};

// What the pass learns of one label: its bounds and voxel count.
struct LabelEntry {
    UInt32 label = 0;
    // Bounds of the runs so far (half-open on x; y and z are inclusive).
    SInt32 left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN, front = INT32_MAX, back = INT32_MIN;
    UInt64 voxels = 0, runs = 0;

    void Add(SInt32 x0, SInt32 x1, SInt32 y, SInt32 z) {
        voxels += UInt64(x1 - x0);
        ++runs;
        left = std::min(left, x0), right = std::max(right, x1);
        top = std::min(top, y), bottom = std::max(bottom, y);
        front = std::min(front, z), back = std::max(back, z);
    }
    X3DRect GetBounds() const { return {left, top, front, right, bottom + 1, back + 1}; }
};

// The label image's runs in scan order and its labels in order of first appearance.
struct LabelScan {
    std::vector<Run> runs;
    std::vector<LabelEntry> entries;
};

// Finds a label's entry: a direct table for 8- and 16-bit labels, a hash map
// with a one-entry cache for 32-bit ones; asked once per run, never per voxel.
template <class T>
class LabelIndex {
public:
    LabelIndex() {
        if constexpr (sizeof(T) <= 2) itsTable.assign(size_t(1) << (8 * sizeof(T)), 0);
    }
    // The label's position in `entries` (added when new).
    UInt32 Get(T label, std::vector<LabelEntry>& entries) {
        UInt32 index;
        if constexpr (sizeof(T) <= 2) {
            index = itsTable[label];
            if (index == 0) index = itsTable[label] = Add(label, entries);
        } else {
            if (label == itsLastLabel && itsLastIndex) return itsLastIndex - 1;
            auto [it, added] = itsMap.try_emplace(label, 0);
            if (added) it->second = Add(label, entries);
            index = it->second;
            itsLastLabel = label, itsLastIndex = index;
        }
        return index - 1;
    }

private:
    static UInt32 Add(T label, std::vector<LabelEntry>& entries) {
        entries.emplace_back();
        entries.back().label = UInt32(label);
        return UInt32(entries.size());
    }
    std::vector<UInt32> itsTable;  // label -> entry + 1
    std::unordered_map<T, UInt32> itsMap;
    T itsLastLabel = 0;
    UInt32 itsLastIndex = 0;
};

#ifdef __SSE2__
// A label in every lane of a vector.
template <class T>
inline __m128i Broadcast(T label) {
    if constexpr (sizeof(T) == 1) return _mm_set1_epi8(char(label));
    else if constexpr (sizeof(T) == 2) return _mm_set1_epi16(short(label));
    else return _mm_set1_epi32(int(label));
}

// Sixteen bytes of labels compared with the labels one place to their left
// (the last of `before` for the first): bit i is set when byte i belongs to
// a label that differs from the one before it.
template <class T>
inline UInt32 ChangedBytes(__m128i labels, __m128i before) {
    constexpr int kSize = int(sizeof(T));
    const __m128i left = _mm_or_si128(_mm_slli_si128(labels, kSize), _mm_srli_si128(before, 16 - kSize));
    __m128i same;
    if constexpr (kSize == 1) same = _mm_cmpeq_epi8(labels, left);
    else if constexpr (kSize == 2) same = _mm_cmpeq_epi16(labels, left);
    else same = _mm_cmpeq_epi32(labels, left);
    return ~UInt32(_mm_movemask_epi8(same)) & 0xFFFF;
}
#endif

// Calls emit(label, start, end) for each run of a non-zero label in a row,
// left to right. The row is cut where its label changes, found 64 bytes at
// a time by comparing it with itself one voxel on: a step per change of
// label rather than per voxel, and few branches to mispredict.
template <class T, class Emit>
inline void ForEachLabelRun(const T* row, SInt32 width, Emit&& emit) {
    if (width <= 0) return;
    T label = row[0];
    SInt32 start = 0;
    auto change = [&](SInt32 x) {
        if (label) emit(label, start, x);
        label = row[x], start = x;
    };
    SInt32 x = 0;
#ifdef __SSE2__
    constexpr SInt32 kPerChunk = SInt32(64 / sizeof(T));
    // One bit per voxel: the lowest of its bytes.
    constexpr UInt64 kFirstBytes = sizeof(T) == 1 ? ~UInt64(0) : sizeof(T) == 2 ? 0x5555555555555555ULL
                                                                                  : 0x1111111111111111ULL;
    __m128i before = Broadcast<T>(row[0]);
    for (; x + kPerChunk <= width; x += kPerChunk) {
        const auto* p = reinterpret_cast<const __m128i*>(row + x);
        // Rows follow each other in memory; asked for early, the labels a
        // few chunks on arrive while this one's changes are handled.
        __builtin_prefetch(p + 32);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1), c = _mm_loadu_si128(p + 2),
                      d = _mm_loadu_si128(p + 3);
        UInt64 changed = UInt64(ChangedBytes<T>(a, before)) | UInt64(ChangedBytes<T>(b, a)) << 16 |
                         UInt64(ChangedBytes<T>(c, b)) << 32 | UInt64(ChangedBytes<T>(d, c)) << 48;
        before = d;
        for (changed &= kFirstBytes; changed; changed &= changed - 1)
            change(x + SInt32(std::countr_zero(changed) / sizeof(T)));
    }
#endif
    for (x = std::max<SInt32>(x, 1); x < width; ++x)
        if (row[x] != row[x - 1]) change(x);
    if (label) emit(label, start, width);
}

template <class T>
LabelScan CollectRuns(const XVolume& volume, UInt32 component, XLabelScanner::RunObserver* observer) {
    LabelScan scan;
    // Room for the runs of a typical label image up front (only the part used
    // is ever touched), so that the list is not copied as it grows.
    scan.runs.reserve(size_t(std::min<UInt64>(volume.GetBounds().GetVolume() / 32, UInt64(1) << 26)));
    LabelIndex<T> index;
    auto add = [&](T label, SInt32 x0, SInt32 x1, SInt32 y, SInt32 z) {
        const UInt32 entry = index.Get(label, scan.entries);
        scan.entries[entry].Add(x0, x1, y, z);
        scan.runs.push_back({x0, x1, y, z, entry});
        if (observer) observer->AddRun(UInt32(label), entry, x0, x1, y, z);
    };
    const X3DRect& b = volume.GetBounds();
    const size_t step = volume.GetComponentCount();
    const SInt32 width = b.GetWidth();
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z) {
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y) {
            if (observer) observer->BeginRow(y, z);
            const T* row = reinterpret_cast<const T*>(volume.GetVoxelAddress(b.itsLeft, y, z)) + (component - 1);
            if (step == 1) {
                ForEachLabelRun(row, width, [&](T label, SInt32 start, SInt32 end) {
                    add(label, b.itsLeft + start, b.itsLeft + end, y, z);
                });
                continue;
            }
            for (SInt32 x = 0; x < width;) {
                const T label = row[x * step];
                if (label == 0) {
                    ++x;
                    continue;
                }
                const SInt32 start = x;
                for (++x; x < width && row[x * step] == label; ++x) {
                }
                add(label, b.itsLeft + start, b.itsLeft + x, y, z);
            }
        }
    }
    return scan;
}

// The labels' regions in ascending label order. Each label's bounds are
// tight, so each mask is made over them, painted from the run list in one
// pass and taken over as it is, together with the label's runs.
std::vector<XLabelScanner::LabelRegion> MakeRegions(LabelScan& scan) {
    const size_t count = scan.entries.size();
    std::vector<XMaskVolume> masks(count);
    std::vector<XRegionRuns> rowRuns;
    rowRuns.reserve(count);
    for (const LabelEntry& entry : scan.entries) {
        if (entry.voxels > UINT32_MAX) throw XException(kErrBadArgument, "region too large");
        const X3DRect bounds = entry.GetBounds();
        // A full box needs neither mask nor runs.
        const bool full = entry.voxels == bounds.GetVolume();
        if (!full) masks[&entry - scan.entries.data()] = XMaskVolume(bounds);
        rowRuns.emplace_back(full ? X3DRect() : bounds, full ? 0 : size_t(entry.runs));
    }
    for (const Run& r : scan.runs) {
        XMaskVolume& mask = masks[r.entry];
        if (!mask.GetSize()) continue;
        XMaskRuns::SetBytes(mask.GetData() + mask.OffsetOf(r.x0, r.y, r.z), size_t(r.x1 - r.x0));
        rowRuns[r.entry].Add(r.y, r.z, r.x0, r.x1);
    }
    std::vector<Run>().swap(scan.runs);

    std::vector<UInt32> order(count);
    for (UInt32 i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](UInt32 a, UInt32 b) { return scan.entries[a].label < scan.entries[b].label; });
    std::vector<XLabelScanner::LabelRegion> regions;
    regions.reserve(count);
    for (UInt32 i : order) {
        const LabelEntry& entry = scan.entries[i];
        if (!masks[i].GetSize()) {
            regions.push_back({entry.label, X3DRegion(entry.GetBounds())});
        } else {
            rowRuns[i].Finish();
            regions.push_back({entry.label, X3DRegion::FromTightMask(std::move(masks[i]), UInt32(entry.voxels),
                                                                     std::move(rowRuns[i]))});
        }
    }
    return regions;
}
}  // namespace

std::vector<XLabelScanner::LabelRegion> XLabelScanner::ScanLabels(const XVolume& labels, UInt32 component) {
    return ScanLabels(labels, component, nullptr);
}

std::vector<XLabelScanner::LabelRegion> XLabelScanner::ScanLabels(const XVolume& labels, UInt32 component,
                                                                  RunObserver* observer) {
    if (component < 1 || component > labels.GetComponentCount())
        throw XException(kErrBadArgument, "the label image has no such component");
    LabelScan scan;
    {
        XLock lock(labels, kLockRead);
        switch (labels.GetType()) {
        case XVoxelType::kUInt8: scan = CollectRuns<UInt8>(labels, component, observer); break;
        case XVoxelType::kUInt16: scan = CollectRuns<UInt16>(labels, component, observer); break;
        case XVoxelType::kUInt32: scan = CollectRuns<UInt32>(labels, component, observer); break;
        case XVoxelType::kFloat32:
            throw XException(kErrBadArgument, "a label image must hold unsigned integer voxels, not floating point");
        }
    }
    return MakeRegions(scan);
}
