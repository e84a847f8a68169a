#include "XRegionLengthMemntStgy.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "CorvaneInternalError.h"
#include "X3DConnectedComponentsTool.h"
#include "XPathFinder.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"

namespace {
// Canonical neighbourhood positions k = 9·(c + 1) + 3·(b + 1) + (a + 1) for the offset (a, b, c).
constexpr UInt32 Bits(std::initializer_list<int> positions) {
    UInt32 bits = 0;
    for (int p : positions) bits |= UInt32(1) << p;
    return bits;
}
constexpr UInt32 Range(int first, int last) {
    UInt32 bits = 0;
    for (int p = first; p <= last; ++p) bits |= UInt32(1) << p;
    return bits;
}

// A deletion template: positions that must be set and clear, plus optional
// conditions: at least one of `any` set, not both of `notBothA` / `notBothB`
// set, exactly one of `exactlyOne` set.
struct XTemplate {
    UInt32 set, clear, any, notBothA, notBothB, exactlyOne;
};

constexpr UInt32 kNone = 0;
constexpr XTemplate kTemplates[14] = {
    {Bits({22}), Range(0, 8), Range(9, 12) | Range(14, 21) | Range(23, 26), kNone, kNone, kNone},
    {Bits({10}), Bits({6, 7, 8, 15, 16, 17, 24, 25, 26}), Range(0, 5) | Bits({9, 11, 12, 14}) | Range(18, 23), kNone,
     kNone, kNone},
    {Bits({19}), Range(0, 8) | Bits({15, 16, 17, 24, 25, 26}), Bits({9, 11, 12, 14, 18, 20, 21, 23}), kNone, kNone,
     kNone},
    {Bits({10, 22}), Bits({4, 6, 7, 8, 16}), kNone, Bits({3, 15}), Bits({5, 17}), kNone},
    {Bits({8, 10, 22}), Bits({4, 6, 7, 16}), kNone, Bits({3, 15}), kNone, Bits({5, 17})},
    {Bits({6, 10, 22}), Bits({4, 7, 8, 16}), kNone, Bits({5, 17}), kNone, Bits({3, 15})},
    {Bits({10, 14, 22}), Bits({4, 6, 7, 16}), kNone, Bits({3, 15}), kNone, kNone},
    {Bits({10, 12, 22}), Bits({4, 7, 8, 16}), kNone, Bits({5, 17}), kNone, kNone},
    {Bits({6, 10, 14, 22}), Bits({4, 7, 16}), kNone, kNone, kNone, Bits({3, 15})},
    {Bits({8, 10, 12, 22}), Bits({4, 7, 16}), kNone, kNone, kNone, Bits({5, 17})},
    {Bits({19, 23}), Range(0, 8) | Bits({15, 16, 24, 25}), kNone, kNone, kNone, kNone},
    {Bits({19, 21}), Range(0, 8) | Bits({16, 17, 25, 26}), kNone, kNone, kNone, kNone},
    {Bits({11, 19}), Bits({0, 1, 3, 4, 6, 7, 8, 15, 16, 17, 24, 25, 26}), kNone, kNone, kNone, kNone},
    {Bits({9, 19}), Bits({1, 2}) | Range(4, 8) | Bits({15, 16, 17, 24, 25, 26}), kNone, kNone, kNone, kNone},
};

bool Matches(const XTemplate& t, UInt32 n) {
    return (n & t.set) == t.set && (n & t.clear) == 0 && (!t.any || (n & t.any)) &&
           (!t.notBothA || (n & t.notBothA) != t.notBothA) && (!t.notBothB || (n & t.notBothB) != t.notBothB) &&
           (!t.exactlyOne || std::popcount(n & t.exactlyOne) == 1);
}

// The twelve thinning orientations: canonical (a, b, c) maps to a·U + b·V + c·W.
struct XAxes {
    SInt8 u[3], v[3], w[3];
};
constexpr XAxes kOrientations[12] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
};

// Neighbourhood words: bit 9·(dz + 1) + 3·(dy + 1) + (dx + 1) stands for the
// voxel at image offset (dx, dy, dz), so that a word is read the same way
// under every orientation. Each orientation gets the templates carried over
// to image positions; matching a word against them is matching the canonical
// neighbourhood against the templates.
constexpr int ImagePosition(int dx, int dy, int dz) { return 9 * (dz + 1) + 3 * (dy + 1) + (dx + 1); }

struct XOrientedTemplates {
    XTemplate templates[14];
    UInt32 alwaysClear;      // image positions every template needs clear
    int below, ahead;        // image positions of canonical 4 and 16: every template needs one of them clear
};

std::array<XOrientedTemplates, 12> MakeOrientedTemplates() {
    std::array<XOrientedTemplates, 12> all{};
    for (int d = 0; d < 12; ++d) {
        const XAxes& axes = kOrientations[d];
        int image[27];
        for (int c = -1; c <= 1; ++c)
            for (int b = -1; b <= 1; ++b)
                for (int a = -1; a <= 1; ++a)
                    image[9 * (c + 1) + 3 * (b + 1) + (a + 1)] =
                        ImagePosition(a * axes.u[0] + b * axes.v[0] + c * axes.w[0],
                                      a * axes.u[1] + b * axes.v[1] + c * axes.w[1],
                                      a * axes.u[2] + b * axes.v[2] + c * axes.w[2]);
        auto carry = [&](UInt32 canonical) {
            UInt32 bits = 0;
            for (int k = 0; k < 27; ++k)
                if (canonical >> k & 1) bits |= UInt32(1) << image[k];
            return bits;
        };
        XOrientedTemplates& o = all[d];
        o.alwaysClear = ~UInt32(0);
        for (int i = 0; i < 14; ++i) {
            const XTemplate& t = kTemplates[i];
            o.templates[i] = {carry(t.set), carry(t.clear), carry(t.any), carry(t.notBothA), carry(t.notBothB),
                              carry(t.exactlyOne)};
            o.alwaysClear &= o.templates[i].clear;
        }
        o.below = image[4], o.ahead = image[16];
    }
    return all;
}

const std::array<XOrientedTemplates, 12>& GetOrientedTemplates() {
    static const std::array<XOrientedTemplates, 12> templates = MakeOrientedTemplates();
    return templates;
}

// The neighbourhood word of the voxel at `voxel` in a buffer of 0/1 bytes:
// three rows of three bytes per plane, each row's bits packed by one multiply
// (bytes b0, b1, b2 become bits 16, 17, 18 with no carry between them).
inline UInt32 NeighbourhoodWord(const UInt8* voxel, ptrdiff_t row, ptrdiff_t plane) {
    UInt32 word = 0;
    int shift = 0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy, shift += 3) {
            const UInt8* p = voxel + dz * plane + dy * row - 1;
            UInt32 bytes;
            if constexpr (std::endian::native == std::endian::little) std::memcpy(&bytes, p, sizeof(bytes));
            else bytes = UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16;
            word |= ((((bytes & 0x010101u) * 0x10204u) >> 16) & 7u) << shift;
        }
    return word;
}

bool MatchesAny(const XOrientedTemplates& o, UInt32 neighbourhood) {
    for (const XTemplate& t : o.templates)
        if (Matches(t, neighbourhood)) return true;
    return false;
}

// Offsets of the 26 neighbours, dz slowest, then dy, then dx, each from -1 to +1.
std::array<ptrdiff_t, 26> NeighbourOffsets(ptrdiff_t row, ptrdiff_t plane) {
    std::array<ptrdiff_t, 26> offsets{};
    int i = 0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy || dz) offsets[i++] = dx + dy * row + dz * plane;
    return offsets;
}
}  // namespace

// The sub-iterations read the voxels as they were before it and clear the
// voxels a template matches; they are run here in place, on a 0/1 copy of
// the mask, with the decisions of a sub-iteration taken before any of them is
// applied, and only over the set voxels (kept in a list). That deletes
// exactly the voxels a sweep over the whole box between two buffers deletes.
void ThinToSkeleton(XMaskVolume& mask, XProgress* progress) {
    const X3DRect& bounds = mask.GetBounds();
    const SInt32 w = bounds.GetWidth(), h = bounds.GetHeight(), d = bounds.GetDepth();
    if (w < 3 || h < 3 || d < 3) return;
    const ptrdiff_t row = mask.GetRowStride(), plane = mask.GetPlaneStride();
    UInt8* const bytes = mask.GetData();
    // One byte of padding, so that the last voxel's row of three can be read as a word.
    std::vector<UInt8> voxels(mask.GetSize() + 1, 0);
    for (size_t i = 0; i < mask.GetSize(); ++i) voxels[i] = bytes[i] != 0;
    std::vector<ptrdiff_t> candidates, maybe, deletions;
    for (SInt32 z = 1; z < d - 1; ++z)
        for (SInt32 y = 1; y < h - 1; ++y)
            for (SInt32 x = 1; x < w - 1; ++x)
                if (const ptrdiff_t at = z * plane + y * row + x; voxels[at]) candidates.push_back(at);

    const auto& oriented = GetOrientedTemplates();
    auto offsetOf = [&](int position) {
        return ptrdiff_t(position % 3 - 1) + ptrdiff_t(position / 3 % 3 - 1) * row + ptrdiff_t(position / 9 - 1) * plane;
    };
    size_t deleted;
    do {
        deleted = 0;
        for (int o = 0; o < 12; ++o) {
            if (progress) progress->Increment();
            else XProgress::CheckInterrupt();
            const XOrientedTemplates& templates = oriented[o];
            const ptrdiff_t below = offsetOf(templates.below), ahead = offsetOf(templates.ahead);
            // A position every template needs clear (the voxel itself, which is set, when there is none).
            const ptrdiff_t clear = templates.alwaysClear ? offsetOf(std::countr_zero(templates.alwaysClear)) : 0;
            // First the cheap tests, without branches: every template needs
            // canonical 4 or 16 clear, and `clear`. Then the templates, for those left.
            const UInt8* const v = voxels.data();
            maybe.resize(candidates.size());
            size_t count = 0;
            for (const ptrdiff_t at : candidates) {
                maybe[count] = at;
                count += size_t(!((v[at + below] & v[at + ahead]) | (clear ? v[at + clear] : 0)));
            }
            deletions.clear();
            for (size_t i = 0; i < count; ++i) {
                const ptrdiff_t at = maybe[i];
                const UInt32 neighbourhood = NeighbourhoodWord(v + at, row, plane);
                if (neighbourhood & templates.alwaysClear) continue;
                if (MatchesAny(templates, neighbourhood)) deletions.push_back(at);
            }
            if (deletions.empty()) continue;
            for (const ptrdiff_t at : deletions) voxels[at] = 0, bytes[at] = 0;
            // Dropping the deleted voxels from the list, without branches.
            size_t kept = 0;
            for (const ptrdiff_t at : candidates) candidates[kept] = at, kept += voxels[at];
            candidates.resize(kept);
            deleted += deletions.size();
        }
    } while (deleted != 0);
}

void ExtendEndPoints(XMaskVolume& skeleton, const XMaskVolume& region) {
    XAssertAt(skeleton.GetBounds() == region.GetBounds(), "XRegionLengthMemntStgy", 40);
    if (!(skeleton.GetBounds() == region.GetBounds())) return;
    const X3DRect& bounds = skeleton.GetBounds();
    const SInt32 w = bounds.GetWidth(), h = bounds.GetHeight(), d = bounds.GetDepth();
    const ptrdiff_t row = skeleton.GetRowStride(), plane = skeleton.GetPlaneStride();
    const std::array<ptrdiff_t, 26> neighbours = NeighbourOffsets(row, plane);
    UInt8* const k = skeleton.GetData();
    const UInt8* const g = region.GetData();

    std::vector<ptrdiff_t> ends;
    for (SInt32 z = 1; z < d - 1; ++z)
        for (SInt32 y = 1; y < h - 1; ++y)
            for (SInt32 x = 1; x < w - 1; ++x) {
                const ptrdiff_t at = z * plane + y * row + x;
                if (!k[at]) continue;
                int count = 0;
                for (ptrdiff_t n : neighbours) count += k[at + n] != 0;
                if (count <= 1) ends.push_back(at);
            }

    // Marks the voxels from `at` outwards by `step` while the region goes on.
    // The region's clear border ends every walk; the size check guards the rest.
    const ptrdiff_t size = ptrdiff_t(skeleton.GetSize());
    auto walk = [&](ptrdiff_t at, ptrdiff_t step) {
        for (;;) {
            k[at] = 255;
            at += step;
            if (at < 0 || at >= size || !g[at]) break;
        }
    };
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        const ptrdiff_t at = *end;
        ptrdiff_t found = 0;
        for (ptrdiff_t n : neighbours)
            if (k[at + n]) {
                found = n;
                break;
            }
        if (found) {
            walk(at, -found);
        } else {
            walk(at, -1);
            walk(at, +1);
        }
    }
}

void XRegionLengthMemntStgy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    XRegionMeasurementObject& regionObject = dynamic_cast<XRegionMeasurementObject&>(object);
    const X3DRegion& region = regionObject.GetRegion();
    double X, Y, Z;
    context.GetCalibration(X, Y, Z);
    XProgress progress(1, 3, 2000, false);
    progress.SetProgressIndeterminate();

    X3DConnectedComponentsTool components;
    components.ApplyTool(region);
    if (components.GetComponentCount() != 1) return;

    X3DRect grownBounds = region.GetBounds();
    grownBounds.Grow(1, 1, 1);
    XMaskVolume grown(grownBounds, 0);
    if (const XMaskVolume* mask = region.GetMaskVolume()) {
        XLock lock(*mask, kLockRead);
        grown.CopyIn(*mask);
    } else {
        grown.CopyIn(region.MakeMask());
    }
    XMaskVolume skeleton = grown;
    double length, calibratedLength;
    {
        XLock lock(skeleton, kLockReadWrite);
        ThinToSkeleton(skeleton, &progress);
        ExtendEndPoints(skeleton, grown);
        std::tie(length, calibratedLength) = XPathFinder().FindLength(skeleton, X, Y, Z);
    }
    regionObject.SetValue(length, "Skeletal Length");
    regionObject.SetValue(calibratedLength, "Skeletal Length (Cal.)");

    constexpr double kPi = 3.141592653589793;
    const double voxels = double(region.GetVolume());
    const double volume = region.GetBounds().GetDepth() == 1 ? voxels * X * Y : voxels * X * Y * Z;
    regionObject.SetValue(2 * std::sqrt(voxels / length / kPi), "Skeletal Diameter");
    regionObject.SetValue(2 * std::sqrt(volume / calibratedLength / kPi), "Skeletal Diameter (Cal.)");
}
