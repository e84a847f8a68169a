#include "XLabelScanner.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <limits>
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
    UInt64 voxels = 0;

    void Add(SInt32 x0, SInt32 x1, SInt32 y, SInt32 z) {
        voxels += UInt64(x1 - x0);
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

// Labels are compared a 64-bit word at a time: eight bytes of a row hold
// 8 / sizeof(T) labels, the first of them in the word's low bits.
template <class T>
constexpr SInt32 kLanes = SInt32(8 / sizeof(T));

template <class T>
inline UInt64 LoadWord(const T* p) {
    UInt64 word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// The lane of the first non-zero label in a non-zero word.
template <class T>
inline SInt32 FirstLane(UInt64 word) {
    return SInt32(std::countr_zero(word) / (8 * sizeof(T)));
}

#ifdef __SSE2__
// Sixteen bytes of labels: bit i of the answer is set when byte i is not 0.
inline UInt32 NonZeroBytes(__m128i bytes) {
    return ~UInt32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))) & 0xFFFF;
}

// Sixteen bytes of labels: bit i is set when byte i belongs to a label other than `label`.
template <class T>
inline UInt32 OtherBytes(__m128i bytes, __m128i label) {
    __m128i same;
    if constexpr (sizeof(T) == 1) same = _mm_cmpeq_epi8(bytes, label);
    else if constexpr (sizeof(T) == 2) same = _mm_cmpeq_epi16(bytes, label);
    else same = _mm_cmpeq_epi32(bytes, label);
    return ~UInt32(_mm_movemask_epi8(same)) & 0xFFFF;
}

template <class T>
inline __m128i Broadcast(T label) {
    if constexpr (sizeof(T) == 1) return _mm_set1_epi8(char(label));
    else if constexpr (sizeof(T) == 2) return _mm_set1_epi16(short(label));
    else return _mm_set1_epi32(int(label));
}
#endif

// The first x from `x` on whose label is not 0. Most of a label image is
// background, passed 64 bytes at a time.
template <class T>
inline SInt32 SkipBackground(const T* row, SInt32 x, SInt32 width) {
#ifdef __SSE2__
    constexpr SInt32 kPerVector = SInt32(16 / sizeof(T));
    while (x + 4 * kPerVector <= width) {
        const auto* p = reinterpret_cast<const __m128i*>(row + x);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1), c = _mm_loadu_si128(p + 2),
                      d = _mm_loadu_si128(p + 3);
        if (NonZeroBytes(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) {
            for (const __m128i v : {a, b, c, d}) {
                if (const UInt32 bits = NonZeroBytes(v)) return x + SInt32(std::countr_zero(bits) / sizeof(T));
                x += kPerVector;
            }
        }
        x += 4 * kPerVector;
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr SInt32 kLaneCount = kLanes<T>;
        while (x + 4 * kLaneCount <= width) {
            const UInt64 a = LoadWord(row + x), b = LoadWord(row + x + kLaneCount),
                         c = LoadWord(row + x + 2 * kLaneCount), d = LoadWord(row + x + 3 * kLaneCount);
            if (a | b | c | d) {
                if (a) return x + FirstLane<T>(a);
                if (b) return x + kLaneCount + FirstLane<T>(b);
                if (c) return x + 2 * kLaneCount + FirstLane<T>(c);
                return x + 3 * kLaneCount + FirstLane<T>(d);
            }
            x += 4 * kLaneCount;
        }
    }
#endif
    while (x < width && row[x] == 0) ++x;
    return x;
}

// The end of the run of `label` that starts at x.
template <class T>
inline SInt32 RunEnd(const T* row, SInt32 x, SInt32 width, T label) {
#ifdef __SSE2__
    constexpr SInt32 kPerVector = SInt32(16 / sizeof(T));
    const __m128i pattern = Broadcast(label);
    while (x + kPerVector <= width) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        if (const UInt32 bits = OtherBytes<T>(v, pattern)) return x + SInt32(std::countr_zero(bits) / sizeof(T));
        x += kPerVector;
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        constexpr SInt32 kLaneCount = kLanes<T>;
        const UInt64 pattern = UInt64(label) * (~UInt64(0) / std::numeric_limits<T>::max());
        while (x + kLaneCount <= width) {
            if (const UInt64 other = LoadWord(row + x) ^ pattern) return x + FirstLane<T>(other);
            x += kLaneCount;
        }
    }
#endif
    while (x < width && row[x] == label) ++x;
    return x;
}

template <class T>
LabelScan CollectRuns(const XVolume& volume, UInt32 component) {
    LabelScan scan;
    // Room for the runs of a typical label image up front (only the part used
    // is ever touched), so that the list is not copied as it grows.
    scan.runs.reserve(size_t(std::min<UInt64>(volume.GetBounds().GetVolume() / 32, UInt64(1) << 26)));
    LabelIndex<T> index;
    auto add = [&](T label, SInt32 x0, SInt32 x1, SInt32 y, SInt32 z) {
        const UInt32 entry = index.Get(label, scan.entries);
        scan.entries[entry].Add(x0, x1, y, z);
        scan.runs.push_back({x0, x1, y, z, entry});
    };
    const X3DRect& b = volume.GetBounds();
    const size_t step = volume.GetComponentCount();
    const SInt32 width = b.GetWidth();
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z) {
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y) {
            const T* row = reinterpret_cast<const T*>(volume.GetVoxelAddress(b.itsLeft, y, z)) + (component - 1);
            if (step == 1) {
                for (SInt32 x = SkipBackground(row, 0, width); x < width; x = SkipBackground(row, x, width)) {
                    const SInt32 start = x;
                    x = RunEnd(row, x + 1, width, row[x]);
                    add(row[start], b.itsLeft + start, b.itsLeft + x, y, z);
                }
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
// pass and taken over as it is.
std::vector<XLabelScanner::LabelRegion> MakeRegions(LabelScan& scan) {
    const size_t count = scan.entries.size();
    std::vector<XMaskVolume> masks(count);
    for (const LabelEntry& entry : scan.entries) {
        if (entry.voxels > UINT32_MAX) throw XException(kErrBadArgument, "region too large");
        const X3DRect bounds = entry.GetBounds();
        if (entry.voxels != bounds.GetVolume()) masks[&entry - scan.entries.data()] = XMaskVolume(bounds);
    }
    for (const Run& r : scan.runs) {
        XMaskVolume& mask = masks[r.entry];
        if (mask.GetSize()) XMaskRuns::SetBytes(mask.GetData() + mask.OffsetOf(r.x0, r.y, r.z), size_t(r.x1 - r.x0));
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
        if (!masks[i].GetSize())
            regions.push_back({entry.label, X3DRegion(entry.GetBounds())});
        else
            regions.push_back({entry.label, X3DRegion::FromTightMask(std::move(masks[i]), UInt32(entry.voxels))});
    }
    return regions;
}
}  // namespace

std::vector<XLabelScanner::LabelRegion> XLabelScanner::ScanLabels(const XVolume& labels, UInt32 component) {
    if (component < 1 || component > labels.GetComponentCount())
        throw XException(kErrBadArgument, "the label image has no such component");
    LabelScan scan;
    {
        XLock lock(labels, kLockRead);
        switch (labels.GetType()) {
        case XVoxelType::kUInt8: scan = CollectRuns<UInt8>(labels, component); break;
        case XVoxelType::kUInt16: scan = CollectRuns<UInt16>(labels, component); break;
        case XVoxelType::kUInt32: scan = CollectRuns<UInt32>(labels, component); break;
        case XVoxelType::kFloat32:
            throw XException(kErrBadArgument, "a label image must hold unsigned integer voxels, not floating point");
        }
    }
    return MakeRegions(scan);
}
