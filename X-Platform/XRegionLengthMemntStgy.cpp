#include "XRegionLengthMemntStgy.h"

#include <array>
#include <bit>
#include <cmath>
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

bool MatchesAnyTemplate(UInt32 neighbourhood) {
    for (const XTemplate& t : kTemplates)
        if (Matches(t, neighbourhood)) return true;
    return false;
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

// Pointer offsets of the 27 canonical positions under one orientation.
std::array<ptrdiff_t, 27> OrientedOffsets(const XAxes& axes, ptrdiff_t row, ptrdiff_t plane) {
    std::array<ptrdiff_t, 27> offsets{};
    for (int c = -1; c <= 1; ++c)
        for (int b = -1; b <= 1; ++b)
            for (int a = -1; a <= 1; ++a) {
                const int dx = a * axes.u[0] + b * axes.v[0] + c * axes.w[0];
                const int dy = a * axes.u[1] + b * axes.v[1] + c * axes.w[1];
                const int dz = a * axes.u[2] + b * axes.v[2] + c * axes.w[2];
                offsets[9 * (c + 1) + 3 * (b + 1) + (a + 1)] = dx + dy * row + dz * plane;
            }
    return offsets;
}

// One sub-iteration: every voxel inside the border of `source` is copied to
// `dest`, or cleared when a template matches. Returns the number deleted.
size_t ThinOnce(const UInt8* source, UInt8* dest, const X3DRect& bounds, const std::array<ptrdiff_t, 27>& offsets) {
    const SInt32 w = bounds.GetWidth(), h = bounds.GetHeight(), d = bounds.GetDepth();
    const ptrdiff_t row = w, plane = ptrdiff_t(w) * h;
    // Every template needs canonical position 4 or 16 clear: a voxel with both set stays.
    const ptrdiff_t below = offsets[4], ahead = offsets[16];
    size_t deleted = 0;
    for (SInt32 z = 1; z < d - 1; ++z)
        for (SInt32 y = 1; y < h - 1; ++y) {
            const ptrdiff_t start = z * plane + y * row + 1;
            const UInt8* s = source + start;
            UInt8* t = dest + start;
            for (SInt32 x = 1; x < w - 1; ++x, ++s, ++t) {
                if (!*s) {
                    *t = 0;
                    continue;
                }
                if (s[below] && s[ahead]) {
                    *t = *s;
                    continue;
                }
                UInt32 neighbourhood = 0;
                for (int k = 0; k < 27; ++k) neighbourhood |= UInt32(s[offsets[k]] != 0) << k;
                if (MatchesAnyTemplate(neighbourhood)) {
                    *t = 0;
                    ++deleted;
                } else {
                    *t = *s;
                }
            }
        }
    return deleted;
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

void ThinToSkeleton(XMaskVolume& mask) {
    const X3DRect& bounds = mask.GetBounds();
    if (bounds.GetWidth() < 3 || bounds.GetHeight() < 3 || bounds.GetDepth() < 3) return;
    XMaskVolume scratch(bounds, 0);
    std::array<std::array<ptrdiff_t, 27>, 12> offsets;
    for (int d = 0; d < 12; ++d) offsets[d] = OrientedOffsets(kOrientations[d], mask.GetRowStride(), mask.GetPlaneStride());

    UInt8* buffers[2] = {mask.GetData(), scratch.GetData()};
    int source = 0;
    size_t deleted;
    do {
        deleted = 0;
        for (int d = 0; d < 12; ++d) {
            XProgress::CheckInterrupt();
            deleted += ThinOnce(buffers[source], buffers[1 - source], bounds, offsets[d]);
            source = 1 - source;
        }
    } while (deleted != 0);
    if (source == 1) mask.CopyIn(scratch);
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
        ThinToSkeleton(skeleton);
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
