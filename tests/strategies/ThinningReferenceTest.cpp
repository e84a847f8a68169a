// The skeleton thinning against a plain transcription of its definition:
// twelve oriented sub-iterations per pass, each sweeping every voxel inside
// the border from one buffer into the other and clearing the voxels that a
// deletion template matches, until a pass deletes nothing. The thinning must
// give the same skeleton, voxel for voxel, on solids, blobs and noise.
#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <vector>

#include "TestRegions.h"
#include "XRegionLengthMemntStgy.h"

namespace {
using Positions = std::initializer_list<int>;

// A deletion template in canonical positions k = 9·(c + 1) + 3·(b + 1) + (a + 1).
struct Template {
    Positions set, clear;
    Positions anyOf;                 // at least one set (empty: no condition)
    Positions notBoth1, notBoth2;    // not both set (empty: no condition)
    Positions exactlyOne;            // exactly one set (empty: no condition)
};

// Both ends are inclusive, and the list is empty when first exceeds last.
std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int k = first; k <= last; ++k) r.push_back(k);
    return r;
}

// Returns true on an empty list, so an empty set or clear list places no condition.
bool AllOf(const std::array<bool, 27>& n, const std::vector<int>& ks, bool value) {
    for (int k : ks)
        if (n[k] != value) return false;
    return true;
}

bool Matches(const std::array<bool, 27>& n, const std::vector<int>& set, const std::vector<int>& clear,
             const std::vector<int>& anyOf, std::pair<int, int> notBoth1, std::pair<int, int> notBoth2,
             std::pair<int, int> exactlyOne) {
    // The required set and clear positions are checked first. The optional tests below are skipped
    // when their list is empty or their pair starts at -1.
    if (!AllOf(n, set, true) || !AllOf(n, clear, false)) return false;
    if (!anyOf.empty()) {
        bool any = false;
        for (int k : anyOf) any = any || n[k];
        if (!any) return false;
    }
    if (notBoth1.first >= 0 && n[notBoth1.first] && n[notBoth1.second]) return false;
    if (notBoth2.first >= 0 && n[notBoth2.first] && n[notBoth2.second]) return false;
    // Exactly one of the pair must be set, so the test fails when both are set or both are clear.
    if (exactlyOne.first >= 0 && n[exactlyOne.first] == n[exactlyOne.second]) return false;
    return true;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    // Parts are joined in order, and duplicates are kept.
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// T1 .. T14 as the definition lists them.
bool AnyTemplate(const std::array<bool, 27>& n) {
    // Position 13 is the centre and is never tested, because the caller only asks about set
    // voxels. In T1, k = 22 is the neighbour at canonical (0, 0, 1). The whole layer c = -1 (0 to
    // 8) must be clear, and at least one of the remaining sixteen neighbours must be set.
    const std::pair<int, int> none{-1, -1};
    const std::pair<int, int> p3_15{3, 15}, p5_17{5, 17};
    return Matches(n, {22}, Range(0, 8), Join({Range(9, 12), Range(14, 21), Range(23, 26)}), none, none, none) ||
           Matches(n, {10}, {6, 7, 8, 15, 16, 17, 24, 25, 26}, Join({Range(0, 5), {9, 11, 12, 14}, Range(18, 23)}),
                   none, none, none) ||
           Matches(n, {19}, Join({Range(0, 8), {15, 16, 17, 24, 25, 26}}), {9, 11, 12, 14, 18, 20, 21, 23}, none,
                   none, none) ||
           Matches(n, {10, 22}, {4, 6, 7, 8, 16}, {}, p3_15, p5_17, none) ||
           Matches(n, {8, 10, 22}, {4, 6, 7, 16}, {}, p3_15, none, p5_17) ||
           Matches(n, {6, 10, 22}, {4, 7, 8, 16}, {}, p5_17, none, p3_15) ||
           Matches(n, {10, 14, 22}, {4, 6, 7, 16}, {}, p3_15, none, none) ||
           Matches(n, {10, 12, 22}, {4, 7, 8, 16}, {}, p5_17, none, none) ||
           Matches(n, {6, 10, 14, 22}, {4, 7, 16}, {}, none, none, p3_15) ||
           Matches(n, {8, 10, 12, 22}, {4, 7, 16}, {}, none, none, p5_17) ||
           Matches(n, {19, 23}, Join({Range(0, 8), {15, 16, 24, 25}}), {}, none, none, none) ||
           Matches(n, {19, 21}, Join({Range(0, 8), {16, 17, 25, 26}}), {}, none, none, none) ||
           Matches(n, {11, 19}, {0, 1, 3, 4, 6, 7, 8, 15, 16, 17, 24, 25, 26}, {}, none, none, none) ||
           Matches(n, {9, 19}, Join({{1, 2}, Range(4, 8), {15, 16, 17, 24, 25, 26}}), {}, none, none, none);
}

// The twelve orientations (U, V, W): canonical (a, b, c) is the image offset a·U + b·V + c·W.
constexpr int kAxes[12][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
};

// The definition: two buffers, a full sweep per sub-iteration.
std::vector<UInt8> ReferenceThin(std::vector<UInt8> k, SInt32 w, SInt32 h, SInt32 d) {
    // The input is taken by value and serves as the first buffer; the second starts clear. Voxels
    // on the box's outer layer are never written, so they stay as given in the first buffer and
    // clear in the second. Grown's clear border makes both buffers agree there.
    std::vector<UInt8> s(k.size(), 0);
    std::vector<UInt8>* buffers[2] = {&k, &s};
    int source = 0;
    // Flat index with x fastest, then y, then z.
    auto at = [&](SInt32 x, SInt32 y, SInt32 z) { return (size_t(z) * h + y) * w + x; };
    // Set when any of the twelve sub-iterations of a pass deletes a voxel; a pass with no deletion
    // ends the loop.
    bool deleted;
    do {
        deleted = false;
        for (int o = 0; o < 12; ++o) {
            // Each sub-iteration reads only from one buffer and writes the other, so a deletion
            // never changes the neighbourhoods tested later in the same sub-iteration.
            const std::vector<UInt8>& from = *buffers[source];
            std::vector<UInt8>& to = *buffers[1 - source];
            // Only voxels whose full 3×3×3 neighbourhood lies inside the box are swept. If any
            // side is below 3, none are, and the input comes back unchanged.
            for (SInt32 z = 1; z < d - 1; ++z)
                for (SInt32 y = 1; y < h - 1; ++y)
                    for (SInt32 x = 1; x < w - 1; ++x) {
                        // A clear voxel must be written clear as well, because the target buffer
                        // may still hold it set from an earlier sub-iteration.
                        if (!from[at(x, y, z)]) {
                            to[at(x, y, z)] = 0;
                            continue;
                        }
                        std::array<bool, 27> n{};
                        for (int c = -1; c <= 1; ++c)
                            for (int b = -1; b <= 1; ++b)
                                for (int a = -1; a <= 1; ++a) {
                                    const int* u = kAxes[o][0];
                                    const int* v = kAxes[o][1];
                                    const int* ww = kAxes[o][2];
                                    // Canonical (a, b, c) reads the image at a·U + b·V + c·W;
                                    // under orientation 0, the identity, position 22 is the voxel
                                    // at z + 1.
                                    n[9 * (c + 1) + 3 * (b + 1) + (a + 1)] =
                                        from[at(x + a * u[0] + b * v[0] + c * ww[0], y + a * u[1] + b * v[1] + c * ww[1],
                                                z + a * u[2] + b * v[2] + c * ww[2])] != 0;
                                }
                        if (AnyTemplate(n)) {
                            to[at(x, y, z)] = 0;
                            deleted = true;
                        } else {
                            to[at(x, y, z)] = from[at(x, y, z)];
                        }
                    }
            // Twelve swaps per pass bring the source back to the first buffer, and after the last
            // sub-iteration it names the buffer last written.
            source = 1 - source;
        }
    } while (deleted);
    return *buffers[source];
}

// The region's mask grown by a clear voxel on every side.
XMaskVolume Grown(const X3DRegion& region) {
    X3DRect box = region.GetBounds();
    box.Grow(1, 1, 1);
    // A zero-filled box one voxel larger on every side, so both thinnings see a clear border
    // around the region.
    XMaskVolume mask(box, 0);
    mask.CopyIn(region.MakeMask());
    return mask;
}

void ExpectSameSkeleton(const X3DRegion& region) {
    XMaskVolume mask = Grown(region);
    const X3DRect& b = mask.GetBounds();
    // The reference works on a copy of the bytes, taken before ThinToSkeleton changes the mask in
    // place.
    const std::vector<UInt8> expected =
        ReferenceThin(std::vector<UInt8>(mask.GetData(), mask.GetData() + mask.GetSize()), b.GetWidth(),
                      b.GetHeight(), b.GetDepth());
    ThinToSkeleton(mask);
    // Only set versus clear is compared, so any non-zero value counts as a skeleton voxel. The
    // first mismatch stops the check and reports its flat index.
    for (size_t i = 0; i < mask.GetSize(); ++i) ASSERT_EQ(mask.GetData()[i] != 0, expected[i] != 0) << "voxel " << i;
}

TEST(ThinningReference, SolidsGiveTheDefinedSkeleton) {
    // Ellipsoids, bars, a cube, a thin plate and an L-shaped slab, in which x < 3 or y < 3 keeps
    // two arms, each 3 wide, of the 12×12 square.
    const X3DRegion solids[] = {
        MakeEllipsoid(0, 0, 0, 6, 4, 3),    MakeEllipsoid(5, 5, 5, 3, 3, 3),  MakeEllipsoid(0, 0, 0, 9, 2.5, 2.5),
        MakeEllipsoid(0, 0, 0, 2, 8, 3),    X3DRegion(X3DRect(0, 0, 0, 9, 3, 3)), X3DRegion(X3DRect(0, 0, 0, 7, 7, 7)),
        X3DRegion(X3DRect(0, 0, 0, 12, 7, 2)),
        MakeRegion(X3DRect(0, 0, 0, 12, 12, 4), [](SInt32 x, SInt32 y, SInt32) { return x < 3 || y < 3; }),
    };
    for (const X3DRegion& solid : solids) {
        SCOPED_TRACE(testing::Message() << solid.GetBounds().GetWidth() << " x " << solid.GetBounds().GetHeight()
                                        << " x " << solid.GetBounds().GetDepth());
        ExpectSameSkeleton(solid);
    }
}

TEST(ThinningReference, RotatedBlobsAndNoiseGiveTheDefinedSkeleton) {
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        // Unions of a few balls: blobs with necks, branches and holes.
        std::vector<std::array<double, 4>> balls;
        // Trial t uses 1 + t mod 4 balls, with centres in [2, 12]×[2, 12]×[2, 8] and radii from
        // 1.5 to 4.5, all centred inside the sampling box.
        for (int i = 0; i < 1 + trial % 4; ++i)
            balls.push_back({2 + 10 * unit(random), 2 + 10 * unit(random), 2 + 6 * unit(random), 1.5 + 3 * unit(random)});
        const X3DRegion blob = MakeRegion(X3DRect(-3, -3, -3, 18, 18, 13), [&](SInt32 x, SInt32 y, SInt32 z) {
            for (const auto& b : balls)
                if ((x - b[0]) * (x - b[0]) + (y - b[1]) * (y - b[1]) + (z - b[2]) * (z - b[2]) <= b[3] * b[3])
                    return true;
            return false;
        });
        if (!blob.IsEmpty()) ExpectSameSkeleton(blob);
        // Random voxels of a given density: every template case turns up.
        const double density = 0.3 + 0.6 * unit(random);
        const X3DRegion noise =
            MakeRegion(X3DRect(0, 0, 0, 9, 8, 7), [&](SInt32, SInt32, SInt32) { return unit(random) < density; });
        if (!noise.IsEmpty()) ExpectSameSkeleton(noise);
    }
}
}  // namespace
