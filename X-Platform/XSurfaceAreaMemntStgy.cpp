#include "XSurfaceAreaMemntStgy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "XLockable.h"
#include "XMaskVolume.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"

namespace XSurfaceAreaTables {
const UInt8 kEdgeCorners[12][2] = {{0, 1}, {1, 3}, {2, 3}, {0, 2}, {4, 5}, {5, 7},
                                   {6, 7}, {4, 6}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

const UInt8 kClassTriangleCount[15] = {0, 1, 2, 2, 2, 3, 3, 3, 2, 4, 4, 4, 4, 4, 4};

const UInt8 kClassTriangles[15][4][3] = {
    {},
    {{0, 3, 8}},
    {{1, 3, 9}, {9, 3, 8}},
    {{0, 3, 8}, {1, 10, 2}},
    {{0, 3, 8}, {5, 6, 10}},
    {{0, 8, 1}, {8, 7, 1}, {7, 5, 1}},
    {{1, 3, 9}, {9, 3, 8}, {5, 6, 10}},
    {{3, 2, 11}, {1, 0, 9}, {5, 6, 10}},
    {{1, 3, 7}, {1, 7, 5}},
    {{3, 11, 6}, {3, 6, 0}, {6, 5, 0}, {0, 5, 9}},
    {{2, 11, 8}, {0, 2, 8}, {4, 6, 10}, {4, 10, 9}},
    {{0, 3, 7}, {0, 7, 10}, {7, 6, 10}, {0, 10, 9}},
    {{3, 2, 11}, {0, 8, 1}, {8, 7, 1}, {7, 5, 1}},
    {{0, 3, 8}, {1, 10, 2}, {11, 6, 7}, {4, 5, 9}},
    {{0, 8, 11}, {0, 11, 5}, {0, 5, 1}, {11, 6, 5}},
};

const UInt8 kRotation[28][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 3, 0, 2, 5, 7, 4, 6}, {3, 2, 1, 0, 7, 6, 5, 4}, {2, 0, 3, 1, 6, 4, 7, 5},
    {1, 5, 3, 7, 0, 4, 2, 6}, {3, 7, 2, 6, 1, 5, 0, 4}, {2, 6, 0, 4, 3, 7, 1, 5}, {0, 4, 1, 5, 2, 6, 3, 7},
    {5, 4, 7, 6, 1, 0, 3, 2}, {7, 5, 6, 4, 3, 1, 2, 0}, {6, 7, 4, 5, 2, 3, 0, 1}, {4, 6, 5, 7, 0, 2, 1, 3},
    {4, 0, 6, 2, 5, 1, 7, 3}, {5, 1, 4, 0, 7, 3, 6, 2}, {7, 3, 5, 1, 6, 2, 4, 0}, {6, 2, 7, 3, 4, 0, 5, 1},
    {4, 5, 0, 1, 6, 7, 2, 3}, {5, 7, 1, 3, 4, 6, 0, 2}, {7, 6, 3, 2, 5, 4, 1, 0}, {6, 4, 2, 0, 7, 5, 3, 1},
    {0, 4, 1, 5, 2, 6, 3, 7}, {1, 5, 3, 7, 0, 4, 2, 6}, {3, 7, 2, 6, 1, 5, 0, 4}, {2, 6, 0, 4, 3, 7, 1, 5},
    {1, 0, 5, 4, 3, 2, 7, 6}, {3, 1, 7, 5, 2, 0, 6, 4}, {2, 3, 6, 7, 0, 1, 4, 5}, {0, 2, 4, 6, 1, 3, 5, 7},
};

const UInt8 kCaseClass[128] = {
    0, 1, 1, 2,  1, 2,  3,  5, 1,  3,  2,  5, 2,  5, 5, 8, 1, 2, 3, 5,  3, 5, 7, 9, 4,  6,  6, 14, 6,  11, 12, 5,
    1, 3, 2, 5,  4, 6,  6,  11, 3, 7,  5,  9, 6,  12, 14, 5, 2, 5, 5, 8,  6, 14, 12, 5, 6, 12, 11, 5, 10, 6, 6, 2,
    1, 3, 4, 6,  2, 5,  6,  14, 3, 7,  6,  12, 5, 9, 11, 5, 2, 5, 6, 11, 5, 8, 12, 5, 6, 12, 10, 6, 14, 5, 6, 2,
    3, 7, 6, 12, 6, 12, 10, 6, 7, 13, 12, 7, 12, 7, 6,  3, 5, 9, 14, 5, 11, 5, 6, 2, 12, 7, 6, 3,  6, 3,  4, 1,
};

const UInt8 kCaseRow[128] = {
    0,  0,  1,  0, 3,  3,  1,  25, 2,  0, 1,  26, 2,  24, 27, 16, 11, 7,  16, 8,  6, 15, 2,  2, 2,  12, 25, 2,
    2,  1,  16, 16, 8,  7,  4,  12, 3,  3, 13, 2,  17, 3,  9,  3,  26, 17, 3,  17, 8, 4,  0,  0, 8,  4,  0,  6,
    16, 2,  5,  2,  1,  10, 18, 10, 10, 19, 1,  24, 6,  11, 15, 1,  5,  1,  1,  19, 14, 1, 0,  19, 11, 3,  19, 4,
    7,  1,  1,  1,  11, 3,  0,  17, 5,  5,  9,  9,  8,  6,  4,  10, 6,  11, 16, 5,  4,  0,  9,  5,  8,  7,  7,  9,
    18, 0,  0,  10, 3,  13, 14, 5,  18, 0,  27, 18, 0,  4,  0,  9,
};
}  // namespace XSurfaceAreaTables

namespace {
using namespace XSurfaceAreaTables;

// The cross product of one triangle's edge vectors; corner vertices make it small integers.
struct XCross {
    SInt8 x, y, z;
    bool operator==(const XCross&) const = default;
};

// The triangles of one cube case, each as an index into the distinct cross products.
struct XCaseTriangles {
    UInt8 count = 0;
    UInt8 cross[4] = {};
};

// Per-case triangle lists, in the triangle table's order, over a small set of
// distinct cross products. `cases` holds every triangle; `solidCases` leaves
// out the degenerate ones (cross product 0), whose areas are +0: adding +0 to
// a sum that starts at +0 and only grows changes no bit, so both lists give
// exactly the sums of a per-triangle evaluation, the second with fewer additions.
struct XSurfaceLookup {
    std::array<XCaseTriangles, 256> cases;
    std::array<XCaseTriangles, 256> solidCases;
    std::vector<XCross> crosses;
    std::vector<double> areas;  // ½·|cross| per distinct cross product
};

X3DPoint CornerOffset(int corner) { return {corner & 1, (corner >> 2) & 1, (corner >> 1) & 1}; }

XCross TriangleCross(int caseIndex, int triangle) {
    const int table = caseIndex < 128 ? caseIndex : 255 - caseIndex;
    const int cls = kCaseClass[table], row = kCaseRow[table];
    X3DPoint vertex[3];
    for (int i = 0; i < 3; ++i) {
        const UInt8* corners = kEdgeCorners[kClassTriangles[cls][triangle][i]];
        vertex[i] = CornerOffset(std::min(kRotation[row][corners[0]], kRotation[row][corners[1]]));
    }
    const X3DPoint u = vertex[1] - vertex[0], v = vertex[2] - vertex[0];
    return {SInt8(u.y * v.z - u.z * v.y), SInt8(u.z * v.x - u.x * v.z), SInt8(u.x * v.y - u.y * v.x)};
}

XSurfaceLookup BuildLookup() {
    XSurfaceLookup lookup;
    for (int c = 1; c < 255; ++c) {
        const int table = c < 128 ? c : 255 - c;
        XCaseTriangles& entry = lookup.cases[c];
        entry.count = kClassTriangleCount[kCaseClass[table]];
        for (int t = 0; t < entry.count; ++t) {
            const XCross cross = TriangleCross(c, t);
            size_t index = 0;
            while (index < lookup.crosses.size() && !(lookup.crosses[index] == cross)) ++index;
            if (index == lookup.crosses.size()) {
                lookup.crosses.push_back(cross);
                const double cx = cross.x, cy = cross.y, cz = cross.z;
                lookup.areas.push_back(0.5 * std::sqrt(cx * cx + cy * cy + cz * cz));
            }
            entry.cross[t] = UInt8(index);
            if (!(cross == XCross{0, 0, 0})) {
                XCaseTriangles& solid = lookup.solidCases[c];
                solid.cross[solid.count++] = UInt8(index);
            }
        }
    }
    return lookup;
}

const XSurfaceLookup& GetLookup() {
    static const XSurfaceLookup lookup = BuildLookup();
    return lookup;
}

std::pair<double, double> BoxSurfaceArea(const X3DRect& box, double X, double Y, double Z) {
    // 64-bit products: a wide flat box would overflow 32 bits.
    const UInt64 w = UInt64(box.GetWidth()), h = UInt64(box.GetHeight()), d = UInt64(box.GetDepth());
    const double area = double(2 * w * d) + double(2 * h * w) + double(2 * h * d);
    const double W = double(w), H = double(h), D = double(d);
    const double calibrated = 2 * W * D * X * Z + 2 * H * W * X * Y + 2 * H * D * Y * Z;
    return {area, calibrated};
}

inline UInt64 LoadWord(const UInt8* p) {
    UInt64 word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

inline void StoreWord(UInt8* p, UInt64 word) { std::memcpy(p, &word, sizeof(word)); }

constexpr UInt64 kLows = 0x7F7F7F7F7F7F7F7FULL, kHighs = 0x8080808080808080ULL;

// The high bit of each byte of the word that is not 0.
inline UInt64 NonZeroBytes(UInt64 word) { return (((word & kLows) + kLows) | word) & kHighs; }

// The high bit of each byte of the word that is neither 0 nor 255.
inline UInt64 MixedBytes(UInt64 word) { return NonZeroBytes(word) & NonZeroBytes(~word); }

// The region's mask over its box grown by one voxel on every side, every
// byte 1 where the region is set and 0 elsewhere (so the border is clear).
// Rows are padded with clear bytes to a whole number of words plus one, so
// that a word may be read from any voxel of a row.
class XGrownMask {
public:
    XGrownMask(const XMaskVolume& mask) {
        const X3DRect& b = mask.GetBounds();
        const SInt32 width = b.GetWidth(), height = b.GetHeight(), depth = b.GetDepth();
        itsRow = (ptrdiff_t(width) + 2 + 7) / 8 * 8 + 8;
        itsPlane = itsRow * (height + 2);
        const size_t size = size_t(itsPlane) * size_t(depth + 2);
        itsBytes = std::make_unique_for_overwrite<UInt8[]>(size);
        std::memset(itsBytes.get(), 0, size);
        // kKeep + 8 - n: a word whose first n bytes are all ones, the others 0.
        static constexpr UInt8 kKeep[16] = {255, 255, 255, 255, 255, 255, 255, 255};
        const UInt8* source = mask.GetData();
        const UInt8* const sourceEnd = source + mask.GetSize();
        for (SInt32 z = 0; z < depth; ++z)
            for (SInt32 y = 0; y < height; ++y, source += width) {
                UInt8* out = itsBytes.get() + (z + 1) * itsPlane + (y + 1) * itsRow + 1;
                for (SInt32 x = 0; x < width; x += 8) {
                    // Only this row's bytes: the last word of a row takes no byte of the next.
                    const SInt32 count = std::min(8, width - x);
                    UInt64 word;
                    if (source + x + 8 <= sourceEnd) {
                        word = LoadWord(source + x) & LoadWord(kKeep + 8 - count);
                    } else {
                        UInt8 bytes[8] = {};
                        for (SInt32 i = 0; i < count; ++i) bytes[i] = source[x + i];
                        word = LoadWord(bytes);
                    }
                    StoreWord(out + x, NonZeroBytes(word) >> 7);
                }
            }
    }
    const UInt8* GetRow(SInt32 y, SInt32 z) const { return itsBytes.get() + z * itsPlane + y * itsRow; }
    ptrdiff_t GetRowStride() const { return itsRow; }
    ptrdiff_t GetPlaneStride() const { return itsPlane; }

private:
    ptrdiff_t itsRow, itsPlane;
    std::unique_ptr<UInt8[]> itsBytes;
};

// The cases of the eight cubes from x on in a row pair of the grown mask, one
// byte each: corner j of a cube is voxel (x + (j AND 1), y + ((j SHR 2) AND 1),
// z + ((j SHR 1) AND 1)), so a face of four voxels at one x gives bits 0, 2,
// 4 and 6, and the face at x + 1 the same bits shifted by one. Bytes are 0 or
// 1, so no bit crosses into the next byte.
inline UInt64 CubeCases(const UInt8* p00, const UInt8* p01, const UInt8* p10, const UInt8* p11, SInt32 x) {
    const UInt64 low = LoadWord(p00 + x) | LoadWord(p01 + x) << 2 | LoadWord(p10 + x) << 4 | LoadWord(p11 + x) << 6;
    const UInt64 high =
        LoadWord(p00 + x + 1) | LoadWord(p01 + x + 1) << 2 | LoadWord(p10 + x + 1) << 4 | LoadWord(p11 + x + 1) << 6;
    return low | high << 1;
}
}  // namespace

std::pair<double, double> CalculateSurfaceArea(const X3DRegion& region, double X, double Y, double Z) {
    const XMaskVolume* regionMask = region.GetMaskVolume();
    if (!regionMask) return BoxSurfaceArea(region.GetBounds(), X, Y, Z);

    const XSurfaceLookup& lookup = GetLookup();
    std::vector<double> calibratedAreas(lookup.crosses.size());
    for (size_t i = 0; i < lookup.crosses.size(); ++i) {
        const double cx = lookup.crosses[i].x, cy = lookup.crosses[i].y, cz = lookup.crosses[i].z;
        const double a = cx * Y * Z, b = cy * X * Z, c = cz * X * Y;
        calibratedAreas[i] = 0.5 * std::sqrt(a * a + b * b + c * c);
    }
    // Degenerate triangles may be left out when they add +0 to both sums.
    const size_t degenerate = size_t(std::find(lookup.crosses.begin(), lookup.crosses.end(), XCross{0, 0, 0}) -
                                     lookup.crosses.begin());
    const bool addsZero = degenerate == lookup.crosses.size() ||
                          (calibratedAreas[degenerate] == 0.0 && !std::signbit(calibratedAreas[degenerate]));
    const std::array<XCaseTriangles, 256>& cases = addsZero ? lookup.solidCases : lookup.cases;

    // The cubes of the box grown by one voxel on every side, whose voxels
    // outside the region are clear.
    const X3DRect& bounds = region.GetBounds();
    const SInt32 cubesX = bounds.GetWidth() + 1, cubesY = bounds.GetHeight() + 1, cubesZ = bounds.GetDepth() + 1;
    XProgress progress(UInt32(cubesZ), 3, 2000, false);
    const XGrownMask grown = [&] {
        XLock lock(*regionMask, kLockRead);
        return XGrownMask(*regionMask);
    }();
    const ptrdiff_t row = grown.GetRowStride(), plane = grown.GetPlaneStride();

    double area = 0, calibrated = 0;
    for (SInt32 z = 0; z < cubesZ; ++z) {
        for (SInt32 y = 0; y < cubesY; ++y) {
            const UInt8* p00 = grown.GetRow(y, z);
            const UInt8* p01 = p00 + plane;
            const UInt8* p10 = p00 + row;
            const UInt8* p11 = p10 + plane;
            // Eight cubes at a time; only those whose case is neither 0 nor
            // 255 add triangles, in ascending x. Cubes past the row read the
            // clear padding: case 0.
            for (SInt32 x = 0; x < cubesX; x += 8) {
                UInt8 cubeCases[8];
                UInt64 mixed = 0;
                if constexpr (std::endian::native == std::endian::little) {
                    const UInt64 word = CubeCases(p00, p01, p10, p11, x);
                    StoreWord(cubeCases, word);
                    mixed = MixedBytes(word);
                } else {
                    for (int i = 0; i < 8; ++i) {
                        const ptrdiff_t at = x + i;
                        cubeCases[i] = UInt8(p00[at] | p01[at] << 2 | p10[at] << 4 | p11[at] << 6 | p00[at + 1] << 1 |
                                             p01[at + 1] << 3 | p10[at + 1] << 5 | p11[at + 1] << 7);
                        if (cubeCases[i] != 0 && cubeCases[i] != 255) mixed |= UInt64(0x80) << (8 * i);
                    }
                }
                for (; mixed; mixed &= mixed - 1) {
                    const XCaseTriangles& triangles = cases[cubeCases[std::countr_zero(mixed) / 8]];
                    for (unsigned t = 0; t < triangles.count; ++t) {
                        area += lookup.areas[triangles.cross[t]];
                        calibrated += calibratedAreas[triangles.cross[t]];
                    }
                }
            }
        }
        progress.Increment();
    }
    return {area, calibrated};
}

void XSurfaceAreaMemntStgy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    XRegionMeasurementObject& region = dynamic_cast<XRegionMeasurementObject&>(object);
    double X, Y, Z;
    context.GetCalibration(X, Y, Z);
    const auto [area, calibrated] = CalculateSurfaceArea(region.GetRegion(), X, Y, Z);
    region.SetValue(area, "Surface Area");
    region.SetValue(calibrated, "Surface Area (Cal.)");
}
