// The host image tools: statistics, perimeter, connected components, object
// finding, label scanning, and the buffer and layout types used to walk masks.
#include <cmath>
#include <deque>
#include <map>
#include <set>

#include "ImagingTestSupport.h"
#include "X3DConnectedComponentsTool.h"
#include "X3DObjectFinder.h"
#include "XException.h"
#include "XHyperBuffer.h"
#include "XLabelScanner.h"
#include "XLayoutForVolumeTool.h"
#include "XRegionPerimeterMemntTool.h"
#include "XVolumeStatsTool.h"

namespace {
// A region of the voxels of `box` for which inside(x, y, z) holds.
template <class Inside>
X3DRegion RegionOf(const X3DRect& box, Inside inside) {
    // One byte per voxel of the box, laid out x fastest, then y, then z. The loops below visit
    // voxels in exactly that order, so the running index i stays in step with the voxel being
    // tested. Inside voxels get 255 and the rest stay 0.
    std::vector<UInt8> mask(box.GetVolume(), 0);
    size_t i = 0;
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x, ++i) mask[i] = inside(x, y, z) ? 255 : 0;
    return X3DRegion(box, mask.data());
}

// A region from a picture: one string per row, '#' set; planes separated by an empty string.
X3DRegion RegionFromPicture(SInt32 left, SInt32 top, SInt32 front, const std::vector<std::string>& rows) {
    // Starts with one empty plane so the first rows have somewhere to go. Each empty string then
    // opens a new plane. For example, {".#.", "..#", "", "...", ".#."} gives two planes of two
    // rows each.
    std::vector<std::vector<std::string>> planes(1);
    for (const auto& row : rows) {
        if (row.empty()) planes.emplace_back();
        else planes.back().push_back(row);
    }
    // Width and height come from the first row of the first plane. The lambda below indexes every
    // plane with these sizes, so all planes must have as many rows, and all rows as many
    // characters, as that first one.
    const SInt32 width = SInt32(planes[0][0].size()), height = SInt32(planes[0].size());
    // The box is half-open: with left 1, top 0, front 0 and the two-plane picture of 3 x 2 rows,
    // it is X3DRect(1, 0, 0, 4, 2, 2).
    const X3DRect box(left, top, front, left + width, top + height, front + SInt32(planes.size()));
    return RegionOf(box, [&](SInt32 x, SInt32 y, SInt32 z) {
        // Subtracting the origin turns the global voxel coordinates that RegionOf passes in back
        // into plane, row and column indices of the picture.
        return planes[z - front][y - top][x - left] == '#';
    });
}

// A small deterministic generator for random masks and volumes.
struct Lcg {
    // Seeded by aggregate initialisation, as in Lcg{7}. The same seed always yields the same
    // sequence, so a failing trial repeats exactly.
    UInt32 state;
    // Unsigned wraparound makes this step a multiply-and-add modulo 2^32.
    UInt32 Next() { return state = state * 1664525u + 1013904223u; }
    // Drops the low 8 bits, the least random ones of a power-of-two congruential generator. The
    // top 24 bits are scaled into [0, 1) in steps of 2^-24; for example, Next() = 0xFFFFFFFF gives
    // 16777215 / 16777216, just under 1.
    double Unit() { return (Next() >> 8) / double(1 << 24); }
};

// ---- Statistics ----

// The statistics computed the slow way, voxel by voxel.
struct Expected {
    // Min starts at +infinity and max at -infinity so the first voxel replaces both. If no voxel
    // is counted they stay infinite, which is why the test asserts a nonzero count before
    // comparing.
    double min = INFINITY, max = -INFINITY, sum = 0;
    UInt64 count = 0;
};
// Walks only the overlap of the volume's and the region's bounds, so GetValue is asked only for
// voxels the volume has. Volume components are numbered from 1, while entries of the returned
// vector are indexed from 0.
std::vector<Expected> BruteStats(const XVolume& volume, const X3DRegion& region) {
    std::vector<Expected> e(volume.GetComponentCount());
    const X3DRect box = volume.GetBounds().Intersection(region.GetBounds());
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) {
                if (!region.Contains(x, y, z)) continue;
                for (UInt32 c = 0; c < e.size(); ++c) {
                    const double v = volume.GetValue(x, y, z, c + 1);
                    e[c].min = std::min(e[c].min, v), e[c].max = std::max(e[c].max, v);
                    // Every component is counted at every voxel, so each entry's count is the
                    // same: the number of region voxels that lie inside the volume.
                    e[c].sum += v, ++e[c].count;
                }
            }
    return e;
}

// A volume over `box` that is a view into a larger buffer (rows and planes padded).
std::unique_ptr<XVolume> PaddedVolume(const X3DRect& box, XVoxelType type, UInt32 components, Lcg& random) {
    // Components are interleaved, so one voxel takes the type size times the component count in
    // bytes.
    const ptrdiff_t voxel = ptrdiff_t(GetVoxelTypeSize(type)) * components;
    // Rows are padded by 3 voxels and planes by 2 rows, so the strides differ from tightly packed
    // ones. For example, kUInt16 with 3 components over the test's 20 x 14 box gives a voxel of 6
    // bytes, a row of 6 * 23 = 138 bytes and a plane of 138 * 16 = 2208 bytes.
    const ptrdiff_t row = voxel * (box.GetWidth() + 3), plane = row * (box.GetHeight() + 2);
    // 0xEE marks every padding byte with a nonzero value that would skew the statistics if read.
    // The 64 spare bytes cover the 16-byte start offset of base.
    auto memory = std::make_shared<std::vector<UInt8>>(size_t(plane) * box.GetDepth() + 64, 0xEE);
    // The data starts 16 bytes into the allocation rather than at its beginning.
    const void* base = memory->data() + 16;
    auto volume = std::make_unique<XVolume>(box, type, components, memory, base, row, plane);
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x)
                for (UInt32 c = 1; c <= components; ++c) {
                    // Whole values: 0 to 255 for kUInt8 and 0 to 59999 otherwise. The next two
                    // lines overwrite them for the float and 32-bit types.
                    double v = std::floor(random.Unit() * (type == XVoxelType::kUInt8 ? 256 : 60000));
                    // Floats span [-100, 100), so minima are negative and sums fractional.
                    if (type == XVoxelType::kFloat32) v = random.Unit() * 200 - 100;
                    // The full 32-bit range, so sums reach well beyond any single voxel's value.
                    if (type == XVoxelType::kUInt32) v = double(random.Next());
                    volume->SetValue(x, y, z, v, c);
                }
    return volume;
}

// Each of four voxel types, with one and three components, is checked against three regions: a
// sparse random mask, a plain box, and a mask reaching outside the volume.
TEST(VolumeStatsTool, MatchesVoxelByVoxelStatisticsForEveryTypeAndLayout) {
    Lcg random{7};
    // Half-open bounds give a volume of 20 x 14 x 7 voxels with a negative left edge.
    const X3DRect volumeBox(-3, 5, 2, 17, 19, 9);
    for (XVoxelType type : {XVoxelType::kUInt8, XVoxelType::kUInt16, XVoxelType::kUInt32, XVoxelType::kFloat32}) {
        for (UInt32 components : {1u, 3u}) {
            auto volume = PaddedVolume(volumeBox, type, components, random);
            // The first lambda draws from the same generator as the volume, so building these
            // regions advances its sequence. The third box starts at x -6, y 0, z 0, before the
            // volume's left, top and front edges, so only its overlap counts.
            const std::vector<X3DRegion> regions = {
                RegionOf(X3DRect(-1, 6, 3, 12, 15, 8), [&](SInt32, SInt32, SInt32) { return random.Unit() < 0.4; }),
                X3DRegion(X3DRect(0, 7, 4, 5, 9, 6)),                                         // a plain box
                RegionOf(X3DRect(-6, 0, 0, 4, 10, 4), [](SInt32 x, SInt32 y, SInt32) { return x > y - 8; }),  // partly outside
            };
            for (const X3DRegion& region : regions) {
                SCOPED_TRACE(testing::Message() << "type " << int(type) << ", components " << components);
                XVolumeStatsTool tool(0);
                tool.ApplyTool(*volume, region);
                const auto expected = BruteStats(*volume, region);
                ASSERT_GT(expected[0].count, 0u);
                ASSERT_EQ(tool.GetComponentCount(), components);
                for (UInt32 c = 1; c <= components; ++c) {
                    const Expected& e = expected[c - 1];
                    EXPECT_EQ(tool.GetPixCount(c), e.count);
                    // Exact equality holds here because a minimum or maximum is one voxel's value,
                    // with no arithmetic on it.
                    EXPECT_EQ(tool.GetMin(c), e.min);
                    EXPECT_EQ(tool.GetMax(c), e.max);
                    // Relative plus absolute tolerance allows for sums taken in a different order.
                    // With kUInt32 values near 4e9, the sums run to the tens of billions, where
                    // order changes the last bits.
                    EXPECT_NEAR(tool.GetSum(c), e.sum, 1e-9 * std::fabs(e.sum) + 1e-6);
                    EXPECT_NEAR(tool.GetMean(c), e.sum / double(e.count), 1e-9 * std::fabs(e.sum / e.count) + 1e-9);
                }
            }
        }
    }
}

TEST(VolumeStatsTool, HandMadeCaseAndARegionOutsideTheVolume) {
    // Voxel values are 100 z + 10 y + x, so each value spells its own coordinates in decimal
    // digits.
    auto volume = XVolume::MakeOwned(X3DRect(0, 0, 0, 4, 3, 2), XVoxelType::kUInt16);
    for (SInt32 z = 0; z < 2; ++z)
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 4; ++x) volume->SetValue(x, y, z, 100 * z + 10 * y + x);
    // Voxels 2, 13 and 112 (x, y, z = (2,0,0), (3,1,0), (2,1,1)).
    const X3DRegion region = RegionFromPicture(1, 0, 0, {".#.", "..#", "", "...", ".#."});
    XVolumeStatsTool tool(0);
    tool.ApplyTool(*volume, region);
    ASSERT_EQ(tool.GetComponentCount(), 1u);
    EXPECT_EQ(tool.GetPixCount(1), 3u);
    EXPECT_EQ(tool.GetMin(1), 2);
    EXPECT_EQ(tool.GetMax(1), 112);
    // 2 + 13 + 112 = 127, and the mean is 127 / 3.
    EXPECT_EQ(tool.GetSum(1), 127);
    EXPECT_NEAR(tool.GetMean(1), 127.0 / 3, 1e-12);
    // Component numbers outside the results give NaN for the mean and 0 for the count. Component 0
    // is outside because numbering starts at 1.
    EXPECT_TRUE(std::isnan(tool.GetMean(2)));
    EXPECT_EQ(tool.GetPixCount(0), 0u);

    // The volume ends at x 4 and y 3, so this box misses it entirely. Reusing the tool shows that
    // a new call replaces the earlier results instead of adding to them.
    tool.ApplyTool(*volume, X3DRegion(X3DRect(10, 10, 0, 12, 12, 1)));
    EXPECT_EQ(tool.GetComponentCount(), 0u) << "no voxel inside: no results";
    EXPECT_TRUE(std::isnan(tool.GetMin(1)));
}

// ---- Perimeter ----

TEST(RegionPerimeterTool, CountsExposedPixelSidesCalibratedAlongTheirDirection) {
    struct Case {
        const char* name;
        X3DRegion region;
        double perimeter;
        UInt64 sidesFacingLeftOrRight, sidesFacingUpOrDown;
    };
    // Expected perimeters are counts of exposed pixel sides, split by the way they face. For the
    // plain 4 x 3 box: 3 + 3 sides face left or right and 4 + 4 face up or down, giving 14. For
    // "two planes add up": "##" gives 6 (2 and 4) and "#." gives 4 (2 and 2), a total of 10. Faces
    // between planes are not counted.
    const std::vector<Case> cases = {
        {"one pixel", RegionFromPicture(4, 4, 0, {"#"}), 4, 2, 2},
        {"bar of three along x", RegionFromPicture(0, 0, 0, {"###"}), 8, 2, 6},
        {"masked L", RegionFromPicture(0, 0, 0, {"#..", "#..", "###"}), 12, 6, 6},
        {"ring with a hole", RegionFromPicture(0, 0, 0, {"###", "#.#", "###"}), 16, 8, 8},
        {"diagonal pixels", RegionFromPicture(0, 0, 0, {"#.", ".#"}), 8, 4, 4},
        {"plain box 4 x 3", X3DRegion(X3DRect(2, 2, 0, 6, 5, 1)), 14, 6, 8},
        {"two planes add up", RegionFromPicture(0, 0, 0, {"##", "", "#."}), 10, 4, 6},
        {"empty", X3DRegion(), 0, 0, 0},
    };
    // The two calibrations differ, so swapped directions would show. The bar of three gives 2 * 5
    // + 6 * 2 = 22, while swapping would give 34.
    const double X = 2.0, Y = 5.0;
    for (const Case& k : cases) {
        // The -1 starting values make a tool that leaves its outputs unwritten fail, even for the
        // empty case, whose expected values are 0.
        double perimeter = -1, calibrated = -1;
        XRegionPerimeterMemntTool::ApplyTool(k.region, X, Y, perimeter, calibrated);
        EXPECT_EQ(perimeter, k.perimeter) << k.name;
        // A side facing left or right runs along y; one facing up or down runs along x.
        EXPECT_EQ(calibrated, k.sidesFacingLeftOrRight * Y + k.sidesFacingUpOrDown * X) << k.name;
    }
    // A masked region shaped like a box measures like the plain box.
    double masked, maskedCal, plain, plainCal;
    // The missing corner pixel removes one right-facing and one bottom-facing side but exposes one
    // side of each of its two neighbours instead, so both regions measure 14.
    XRegionPerimeterMemntTool::ApplyTool(RegionFromPicture(0, 0, 0, {"####", "####", "###."}), 1, 1, masked, maskedCal);
    XRegionPerimeterMemntTool::ApplyTool(X3DRegion(X3DRect(0, 0, 0, 4, 3, 1)), 1, 1, plain, plainCal);
    EXPECT_EQ(masked, plain);
}

// ---- Connected components ----

// Components by flood fill, for comparison: each as its set of voxels.
std::set<std::set<std::array<SInt32, 3>>> FloodComponents(const X3DRegion& region, int connectivity) {
    // Holds the voxels not yet assigned to any component. Each round seeds from the smallest one
    // left and grows a component breadth-first.
    std::set<std::array<SInt32, 3>> left;
    const X3DRect& b = region.GetBounds();
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
            for (SInt32 x = b.itsLeft; x < b.itsRight; ++x)
                if (region.Contains(x, y, z)) left.insert({x, y, z});
    std::set<std::set<std::array<SInt32, 3>>> components;
    while (!left.empty()) {
        std::set<std::array<SInt32, 3>> component;
        std::deque<std::array<SInt32, 3>> queue = {*left.begin()};
        // Voxels leave `left` when they are queued, not when they are visited, so no voxel is
        // queued twice.
        left.erase(left.begin());
        while (!queue.empty()) {
            auto v = queue.front();
            queue.pop_front();
            component.insert(v);
            for (SInt32 dz = -1; dz <= 1; ++dz)
                for (SInt32 dy = -1; dy <= 1; ++dy)
                    for (SInt32 dx = -1; dx <= 1; ++dx) {
                        // Counts the axes along which the neighbour differs: 1 is a face
                        // neighbour, 2 an edge neighbour and 3 a corner neighbour.
                        const int nonZero = (dx != 0) + (dy != 0) + (dz != 0);
                        // 6 keeps faces only and 18 keeps faces and edges. Any other value, 26
                        // included, keeps all 26 neighbours.
                        if (nonZero == 0 || (connectivity == 6 && nonZero > 1) || (connectivity == 18 && nonZero > 2))
                            continue;
                        auto it = left.find({v[0] + dx, v[1] + dy, v[2] + dz});
                        if (it == left.end()) continue;
                        queue.push_back(*it);
                        left.erase(it);
                    }
        }
        // A set of sets compares equal regardless of the order in which components were found.
        components.insert(component);
    }
    return components;
}

std::set<std::array<SInt32, 3>> VoxelsOf(const X3DRegion& region) {
    std::set<std::array<SInt32, 3>> voxels;
    const X3DRect& b = region.GetBounds();
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
            for (SInt32 x = b.itsLeft; x < b.itsRight; ++x)
                if (region.Contains(x, y, z)) voxels.insert({x, y, z});
    return voxels;
}

// Each case gives the expected count at 6-, 18- and 26-connectivity. In "corner neighbours", the
// voxels (0,0,0) and (1,1,1) share only a corner, so they join only at 26. In the U and the comb,
// the arms are separate pieces in every row but the last, where one row joins them all.
TEST(ConnectedComponentsTool, NeighbourhoodsOfFacesEdgesAndCorners) {
    struct Case {
        const char* name;
        X3DRegion region;
        UInt32 with6, with18, with26;
    };
    const std::vector<Case> cases = {
        {"corner neighbours", RegionFromPicture(0, 0, 0, {"#.", "..", "", "..", ".#"}), 2, 2, 1},
        {"edge neighbours in a plane", RegionFromPicture(0, 0, 0, {"#.", ".#"}), 2, 1, 1},
        {"edge neighbours across planes", RegionFromPicture(0, 0, 0, {"#.", "", ".#"}), 2, 1, 1},
        {"face neighbours across planes", RegionFromPicture(5, 5, 5, {"#", "", "#"}), 1, 1, 1},
        {"two blobs a voxel apart", RegionFromPicture(0, 0, 0, {"##.##", "##.##"}), 2, 2, 2},
        {"a U whose arms meet late", RegionFromPicture(0, 0, 0, {"#...#", "#...#", "#...#", "#####"}), 1, 1, 1},
        {"a comb joined on its last row",
         RegionFromPicture(0, 0, 0, {"#.#.#.#.#", "#.#.#.#.#", "#########"}), 1, 1, 1},
        {"diagonal staircase", RegionFromPicture(0, 0, 0, {"#...", ".#..", "..#.", "...#"}), 4, 1, 1},
    };
    for (const Case& k : cases) {
        for (auto [connectivity, expected] : {std::pair{6u, k.with6}, {18u, k.with18}, {26u, k.with26}}) {
            X3DConnectedComponentsTool tool(connectivity);
            EXPECT_EQ(tool.ApplyTool(k.region), expected) << k.name << " at " << connectivity;
            // The count returned by ApplyTool, GetComponentCount and the size of GetComponents
            // must all agree.
            EXPECT_EQ(tool.GetComponentCount(), expected);
            EXPECT_EQ(tool.GetComponents().size(), expected) << k.name << " at " << connectivity;
        }
    }
    // The default-constructed tool is reused: each ApplyTool replaces the previous results, so the
    // empty region leaves no components and the 3 x 3 x 3 box then gives one of 27 voxels.
    X3DConnectedComponentsTool tool;
    EXPECT_EQ(tool.ApplyTool(X3DRegion()), 0u);
    EXPECT_TRUE(tool.GetComponents().empty());
    EXPECT_EQ(tool.ApplyTool(X3DRegion(X3DRect(0, 0, 0, 3, 3, 3))), 1u);
    EXPECT_EQ(tool.GetComponents()[0].GetVolume(), 27u);
}

TEST(ConnectedComponentsTool, AgreesWithAFloodFillOnRandomMasks) {
    Lcg random{99};
    for (int trial = 0; trial < 12; ++trial) {
        // Densities cycle through 0.15, 0.20, 0.25, 0.30 and 0.35, so some masks are mostly
        // scattered voxels and others mostly merged blobs.
        const double density = 0.15 + 0.05 * (trial % 5);
        const X3DRegion region = RegionOf(X3DRect(-2, 3, 1, 13, 14, 8),
                                          [&](SInt32, SInt32, SInt32) { return random.Unit() < density; });
        for (int connectivity : {6, 18, 26}) {
            const auto expected = FloodComponents(region, connectivity);
            X3DConnectedComponentsTool tool{UInt32(connectivity)};
            ASSERT_EQ(tool.ApplyTool(region), expected.size()) << trial << " at " << connectivity;
            std::set<std::set<std::array<SInt32, 3>>> found;
            UInt64 previousFirst = 0;
            for (const X3DRegion& component : tool.GetComponents()) {
                const auto voxels = VoxelsOf(component);
                // GetVolume must count the component's voxels, not the volume of its bounding box.
                EXPECT_EQ(component.GetVolume(), voxels.size());
                // Components come in order of their first voxel (z, y, x).
                const auto& first = *std::min_element(voxels.begin(), voxels.end(), [](auto& a, auto& b) {
                    return std::tie(a[2], a[1], a[0]) < std::tie(b[2], b[1], b[0]);
                });
                // Packs z, y and x into 20-bit fields after adding 10, which makes the box's
                // coordinates (x from -2) non-negative. Comparing the packed numbers then orders
                // voxels by z, then y, then x. For example, (-2, 3, 1) packs as 11, 13, 8.
                const UInt64 order = (UInt64(first[2] + 10) << 40) | (UInt64(first[1] + 10) << 20) | UInt64(first[0] + 10);
                // Strict increase also rules out two components reporting the same first voxel.
                EXPECT_GT(order, previousFirst);
                previousFirst = order;
                found.insert(voxels);
            }
            EXPECT_EQ(found, expected) << trial << " at " << connectivity;
        }
    }
}

// ---- Object finder ----

TEST(ObjectFinder, ThresholdsAVolumeIntoConnectedObjectsAboveAMinimumSize) {
    auto volume = XVolume::MakeOwned(X3DRect(0, 0, 0, 12, 8, 3), XVoxelType::kUInt16);
    auto fill = [&](const X3DRect& box, double value) {
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) volume->SetValue(x, y, z, value);
    };
    fill(X3DRect(6, 4, 1, 9, 7, 2), 500);   // 9 voxels in plane 1
    fill(X3DRect(1, 1, 0, 4, 3, 2), 300);   // 12 voxels from plane 0: first in scan order
    fill(X3DRect(3, 5, 2, 5, 6, 3), 300);   // 2 voxels in plane 2, apart from both blocks
    fill(X3DRect(10, 0, 0, 11, 1, 1), 900); // one voxel: below the minimum size
    volume->SetValue(9, 7, 2, 400);         // a corner neighbour of the 500 block joins it
    volume->SetValue(0, 7, 2, 100);         // below the threshold

    X3DObjectFinder finder;
    finder.SetThreshold(200);
    finder.SetMinimumVoxelCount(2);
    const auto objects = finder.ApplyTool(*volume);
    // The 900 voxel is dropped for size, leaving objects ordered by first voxel in scan order: the
    // 12-voxel block from plane 0, the 500 block from plane 1 and the pair in plane 2.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].GetBounds(), X3DRect(1, 1, 0, 4, 3, 2));
    EXPECT_EQ(objects[0].GetVolume(), 12u);
    // The 3 x 3 block at x 6..8 and y 4..6 in plane 1 gains the corner voxel (9, 7, 2). Its bounds
    // therefore end at 10, 8, 3, and it holds 9 + 1 = 10 voxels.
    EXPECT_EQ(objects[1].GetBounds(), X3DRect(6, 4, 1, 10, 8, 3));
    EXPECT_EQ(objects[1].GetVolume(), 10u);
    EXPECT_EQ(objects[2].GetBounds(), X3DRect(3, 5, 2, 5, 6, 3));
    EXPECT_TRUE(objects[1].Contains(9, 7, 2));
    finder.SetConnectivity(6);
    EXPECT_EQ(finder.ApplyTool(*volume).size(), 3u) << "the corner voxel alone is below the minimum size";
    finder.SetMinimumVoxelCount(1);
    EXPECT_EQ(finder.ApplyTool(*volume).size(), 5u);
}

TEST(ObjectFinder, ThresholdRangesMinimumSizesAndRegionPieces) {
    auto volume = XVolume::MakeOwned(X3DRect(0, 0, 0, 6, 1, 1), XVoxelType::kFloat32);
    const double values[] = {0.5, 1.5, 2.5, -1.0, 2.0, 9.0};
    for (SInt32 x = 0; x < 6; ++x) volume->SetValue(x, 0, 0, values[x]);
    X3DObjectFinder finder;
    // With this range, 1.5 and 2.5 (x 1 and 2) and 2.0 (x 4) are kept, and 0.5, -1.0 and 9.0 are
    // not. The 2.5 at x 2 shows the upper bound is inclusive.
    finder.SetThreshold(1.0, 2.5);
    auto objects = finder.ApplyTool(*volume);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].GetBounds(), X3DRect(1, 0, 0, 3, 1, 1));
    EXPECT_EQ(objects[1].GetBounds(), X3DRect(4, 0, 0, 5, 1, 1));
    finder.SetMinimumVoxelCount(2);
    // Only the run at x 1..2 has two voxels.
    EXPECT_EQ(finder.ApplyTool(*volume).size(), 1u);
    finder.SetThreshold(10, 20);
    // No value, not even 9.0, lies in 10 to 20.
    EXPECT_TRUE(finder.ApplyTool(*volume).empty());

    X3DObjectFinder pieces;
    // Plane 0 has the pair (0,0) and (1,0) plus (4,0) and (4,1). Plane 1 adds (4,0) under it. That
    // gives pieces of 2 and 3 voxels, in order of first voxel.
    const X3DRegion region = RegionFromPicture(0, 0, 0, {"##..#", "....#", "", "....#", "....."});
    const auto split = pieces.ApplyTool(region);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].GetVolume(), 2u);
    EXPECT_EQ(split[1].GetVolume(), 3u);
    EXPECT_EQ(split[0].Union(split[1]), region);
    // A second argument of 2 on this one-component volume throws.
    EXPECT_THROW(finder.ApplyTool(*volume, 2), XException);
}

// ---- Label scanner ----

template <class T>
std::unique_ptr<XVolume> LabelVolume(const X3DRect& box, XVoxelType type, const std::map<std::array<SInt32, 3>, T>& labels) {
    auto volume = XVolume::MakeOwned(box, type);
    for (const auto& [at, label] : labels) volume->SetValue(at[0], at[1], at[2], double(label));
    return volume;
}

TEST(LabelScanner, GivesOneRegionPerLabelWithItsBoundsVoxelsAndMask) {
    for (XVoxelType type : {XVoxelType::kUInt8, XVoxelType::kUInt16, XVoxelType::kUInt32}) {
        SCOPED_TRACE(int(type));
        // A label near the top of each type's range checks that wide values survive: 250 for 8
        // bits, 65535 for 16 bits and 4e9 for 32 bits.
        const UInt32 big = type == XVoxelType::kUInt8 ? 250 : type == XVoxelType::kUInt16 ? 65535 : 4000000000u;
        const X3DRect box(10, 20, 3, 22, 30, 7);
        std::map<std::array<SInt32, 3>, UInt32> labels;
        // Label 5: a plain 3 x 2 x 2 block. Label 2: two separate parts. Label `big`: an L touching label 5.
        for (SInt32 z = 4; z < 6; ++z)
            for (SInt32 y = 21; y < 23; ++y)
                for (SInt32 x = 12; x < 15; ++x) labels[{x, y, z}] = 5;
        // Label 2 sits at the first voxel of the box and at its last, so its bounds are the whole
        // box while it holds just 3 voxels.
        labels[{10, 20, 3}] = 2, labels[{11, 20, 3}] = 2, labels[{21, 29, 6}] = 2;
        // The L at x 15..17 with y 22, z 4, plus (17, 23, 4), touches the label-5 block at x 14.
        // Its bounds are 15..18, 22..24 and 4..5, with 4 voxels.
        for (SInt32 x = 15; x < 18; ++x) labels[{x, 22, 4}] = big;
        labels[{17, 23, 4}] = big;
        auto volume = LabelVolume(box, type, labels);

        const auto regions = XLabelScanner::ScanLabels(*volume);
        // Regions come in ascending label order, one per label even when its voxels are apart, as
        // label 2's are.
        ASSERT_EQ(regions.size(), 3u);
        EXPECT_EQ(regions[0].itsLabel, 2u);
        EXPECT_EQ(regions[1].itsLabel, 5u);
        EXPECT_EQ(regions[2].itsLabel, big);
        EXPECT_EQ(regions[0].itsRegion.GetBounds(), X3DRect(10, 20, 3, 22, 30, 7));
        EXPECT_EQ(regions[0].itsRegion.GetVolume(), 3u);
        EXPECT_EQ(regions[1].itsRegion.GetBounds(), X3DRect(12, 21, 4, 15, 23, 6));
        EXPECT_EQ(regions[1].itsRegion.GetVolume(), 12u);
        EXPECT_FALSE(regions[1].itsRegion.HasMask()) << "a full box keeps no mask";
        EXPECT_EQ(regions[2].itsRegion.GetBounds(), X3DRect(15, 22, 4, 18, 24, 5));
        EXPECT_EQ(regions[2].itsRegion.GetVolume(), 4u);
        // Every voxel of the image belongs to the region of its label and to no other.
        for (const auto& entry : regions)
            for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
                for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                    for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) {
                        auto it = labels.find({x, y, z});
                        const bool labelled = it != labels.end() && it->second == entry.itsLabel;
                        ASSERT_EQ(entry.itsRegion.Contains(x, y, z), labelled) << x << "," << y << "," << z;
                    }
    }
}

TEST(LabelScanner, ReadsOneComponentOfInterleavedVolumesAndRefusesFloatingPoint) {
    const X3DRect box(0, 0, 0, 4, 2, 1);
    auto rgb = XVolume::MakeOwned(box, XVoxelType::kUInt8, 3);
    rgb->SetValue(1, 0, 0, 7, 2);
    rgb->SetValue(2, 0, 0, 7, 2);
    rgb->SetValue(3, 1, 0, 9, 1);
    // Component 2 holds 7 at x 1 and 2 of row 0, component 1 holds 9 at (3, 1, 0), and component 3
    // has nothing set. So the scans give one region, one region and none. Component 4 does not
    // exist and throws.
    const auto green = XLabelScanner::ScanLabels(*rgb, 2);
    ASSERT_EQ(green.size(), 1u);
    EXPECT_EQ(green[0].itsLabel, 7u);
    EXPECT_EQ(green[0].itsRegion.GetBounds(), X3DRect(1, 0, 0, 3, 1, 1));
    EXPECT_EQ(XLabelScanner::ScanLabels(*rgb, 1).size(), 1u);
    EXPECT_TRUE(XLabelScanner::ScanLabels(*rgb, 3).empty());
    EXPECT_THROW(XLabelScanner::ScanLabels(*rgb, 4), XException);
    auto floats = XVolume::MakeOwned(box, XVoxelType::kFloat32);
    EXPECT_THROW(XLabelScanner::ScanLabels(*floats), XException);
}

// ---- Buffers and layouts ----

TEST(HyperBuffer, HoldsOneZeroedBytePerVoxelAndLocksToItsBox) {
    // The buffer is built from an origin and a size. Its bounds end at origin plus size, and 4 * 3
    // * 2 gives 24 elements.
    XHyperBuffer<3, unsigned char> buffer({-2, 3, 1}, {4, 3, 2});
    EXPECT_EQ(buffer.GetElementCount(), 24u);
    EXPECT_EQ(buffer.GetBounds(), X3DRect(-2, 3, 1, 2, 6, 3));
    ASSERT_EQ(buffer.GetMemorySize(), 24u);
    EXPECT_TRUE(std::all_of(buffer.GetData(), buffer.GetData() + 24, [](unsigned char b) { return b == 0; }));
    // Resizing to 5 x 5 x 5 gives 125 bytes, read while the lock below is held.
    buffer.SetBox({0, 0, 0}, {5, 5, 5});
    {
        XLock lock(buffer, kLockReadWrite);
        EXPECT_EQ(buffer.GetMemorySize(), 125u);
        const auto layout = XLayoutForVolumeTool::GetLayoutForVolume(buffer);
        // Element strides are 1 for x, the width 5 for y and the width times height 25 for z.
        EXPECT_EQ(layout.itsStrides, (std::array<ptrdiff_t, 3>{1, 5, 25}));
        // With origin 0, (4,4,4) lands at 4 + 4 * 5 + 4 * 25 = 124, the last byte.
        layout.At({4, 4, 4}) = 9;
        EXPECT_EQ(buffer.GetData()[124], 9);
        // A layout over writable bytes converts to one over read-only bytes that sees the same
        // data.
        const XHyperLayout<3, const unsigned char> reading = layout;
        EXPECT_EQ(reading.At({4, 4, 4}), 9);
    }
    // Built from a box with every element set to 7. The box is 3 x 4 x 5, so there are 60
    // elements.
    XHyperBuffer<3, unsigned char> fromBox(X3DRect(1, 2, 3, 4, 6, 8), 7);
    EXPECT_EQ(fromBox.GetDimensions(), (std::array<UInt32, 3>{3, 4, 5}));
    EXPECT_EQ(fromBox.GetData()[59], 7);
    EXPECT_EQ(fromBox.GetRowStride(), 3);
    EXPECT_EQ(fromBox.GetPlaneStride(), 12);
    // Offsets use global coordinates: (3 - 1) + (5 - 2) * 3 + (7 - 3) * 12 = 59, the last element.
    EXPECT_EQ(fromBox.OffsetOf(3, 5, 7), 59);
    EXPECT_EQ((XHyperBuffer<3, unsigned char>(X3DRect()).GetElementCount()), 0u);
}

TEST(LayoutForVolumeTool, AddressesAMaskVolumeByGlobalCoordinates) {
    // The box is 3 x 4 x 2, so (12, 23, 31) is at 2 + 3 * 3 + 1 * 12 = 23.
    XMaskVolume mask(X3DRect(10, 20, 30, 13, 24, 32));
    mask.GetData()[mask.OffsetOf(12, 23, 31)] = 255;
    const XMaskVolume& constMask = mask;
    // The layout is taken from a const reference, so it gives read-only access to the mask's data.
    const auto layout = XLayoutForVolumeTool::GetLayoutForVolume(constMask);
    EXPECT_EQ(layout.itsOrigin, (std::array<SInt32, 3>{10, 20, 30}));
    EXPECT_EQ(layout.itsDimensions, (std::array<UInt32, 3>{3, 4, 2}));
    EXPECT_EQ(layout.itsStrides, (std::array<ptrdiff_t, 3>{1, 3, 12}));
    EXPECT_EQ(layout.itsData, mask.GetData());
    EXPECT_TRUE(layout.Contains({12, 23, 31}));
    // x 13 is the exclusive right edge and x 9 lies before the left edge, so neither is contained.
    EXPECT_FALSE(layout.Contains({13, 23, 31}));
    EXPECT_FALSE(layout.Contains({9, 23, 31}));
    EXPECT_EQ(layout.At({12, 23, 31}), 255);
    EXPECT_EQ(layout.OffsetOf({12, 23, 31}), mask.OffsetOf(12, 23, 31));
}
}  // namespace
