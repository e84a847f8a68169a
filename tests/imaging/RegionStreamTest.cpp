// The region's stream form: round trips, and damaged forms refused before
// anything is built from them (several found by fuzzing).
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "ErrorOf.h"
#include "X3DRegion.h"
#include "XException.h"
#include "XMemoryStream.h"

namespace {

// A ring in one plane: a masked region with a hole.
X3DRegion Ring() {
    const X3DRect box(-2, 3, 7, 2, 7, 8);
    UInt8 mask[16];
    for (int i = 0; i < 16; ++i) mask[i] = (i == 5 || i == 6 || i == 9 || i == 10) ? 0 : 1;
    return X3DRegion(box, mask);
}

std::vector<UInt8> Written(const X3DRegion& region) {
    XMemoryStream out;
    region.WriteStream2(out, 0);
    return out.TakeBuffer();
}

X3DRegion Read(std::vector<UInt8> bytes) {
    XMemoryStream in(std::move(bytes));
    X3DRegion region;
    region.ReadStream2(in, 0);
    EXPECT_EQ(in.GetRemaining(), 0u);
    return region;
}

// A hand-made stream form: bounds, voxel count, mask flag, then mask bytes.
std::vector<UInt8> HandForm(std::array<SInt32, 6> bounds, UInt32 volume, bool hasMask = false,
                            std::vector<UInt8> runs = {}) {
    XMemoryStream out;
    for (SInt32 v : bounds) out.Write32(UInt32(v));
    out.Write32(volume);
    out.Write8(hasMask ? 1 : 0);
    if (hasMask) {
        out.Write32(UInt32(runs.size()));
        out.WriteBuffer8(runs.data(), runs.size());
    }
    return out.TakeBuffer();
}

TEST(RegionStream, RegionsComeBackVoxelForVoxel) {
    for (const X3DRegion& region : {X3DRegion(), X3DRegion(X3DRect(1, 2, 3, 4, 6, 8)), Ring(),
                                    X3DRegion(X3DRect(INT32_MAX - 2, INT32_MIN, 0, INT32_MAX, INT32_MIN + 1, 1))}) {
        const X3DRegion back = Read(Written(region));
        EXPECT_EQ(back, region);
        EXPECT_EQ(back.GetVolume(), region.GetVolume());
        EXPECT_EQ(back.HasMask(), region.HasMask());
    }
}

struct BadForm {
    const char* what;
    std::vector<UInt8> bytes;
};

TEST(RegionStream, DamagedFormsAreRefusedAndLeaveTheRegionAlone) {
    std::vector<UInt8> truncated = Written(Ring());
    truncated.pop_back();
    // Ring() as runs over its 4 x 4 box: 0 clear, 5 set, 2 clear, 2 set, 2 clear, 5 set.
    const std::vector<UInt8> ringRuns{0, 5, 2, 2, 2, 5};
    // A mask flag with nothing after it.
    std::vector<UInt8> claimsMask = HandForm({-2, 3, 7, 2, 7, 8}, 12);
    claimsMask.back() = 1;
    std::vector<UInt8> bigByteCount = HandForm({-2, 3, 7, 2, 7, 8}, 12, true, ringRuns);
    bigByteCount[29] = 0xFF;
    const BadForm cases[] = {
        {"truncated mask", truncated},
        {"negative extent", HandForm({0, 0, 0, -1, 1, 1}, 0)},
        // Found by fuzzing: the extent right - left overflowed 32 bits.
        {"coordinates too far apart", HandForm({-2005370843, 0, 0, 2021161080, 1, 1}, 0)},
        // Found by fuzzing: 3 x 2^24 by 3 x 2^24 by 2^26 voxels is 0 in 64 bits, so
        // the box passed as a plain box of 0 voxels and later made a mask of that size.
        {"voxel count wrapping 64 bits", HandForm({0, 1 << 24, 2 << 24, 3 << 24, 4 << 24, 6 << 24}, 0)},
        {"box beyond a 32-bit voxel count", HandForm({0, 0, 0, 65536, 65536, 1}, 0)},
        {"plain box with another count", HandForm({0, 0, 0, 2, 2, 2}, 7)},
        {"mask over an empty box", HandForm({0, 0, 0, 0, 4, 4}, 0, true, {})},
        {"runs short of the box", HandForm({-2, 3, 7, 2, 7, 8}, 12, true, {0, 5, 2, 2, 2})},
        {"runs beyond the box", HandForm({-2, 3, 7, 2, 7, 8}, 12, true, {0, 5, 2, 2, 2, 6})},
        {"runs with another count", HandForm({-2, 3, 7, 2, 7, 8}, 11, true, ringRuns)},
        {"unfinished run length", HandForm({-2, 3, 7, 2, 7, 8}, 12, true, {0, 5, 2, 2, 2, 0x85})},
        {"run length of 2^63", HandForm({-2, 3, 7, 2, 7, 8}, 12, true,
                                        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {"mask without its bytes", claimsMask},
        {"mask byte count beyond the stream", bigByteCount},
    };
    for (const BadForm& c : cases) {
        SCOPED_TRACE(c.what);
        X3DRegion region = Ring();
        XMemoryStream in(c.bytes);
        EXPECT_EQ(ErrorOf([&] { region.ReadStream2(in, 0); }), kErrStreamCorrupt);
        EXPECT_EQ(region, Ring());
    }
    // The hand-made runs of the ring itself read as the ring.
    EXPECT_EQ(Read(HandForm({-2, 3, 7, 2, 7, 8}, 12, true, ringRuns)), Ring());
}

// Found by fuzzing: the centroid of a plain box summed two coordinates in 32 bits.
TEST(RegionStream, CentroidOfABoxFarOutKeepsItsCoordinates) {
    const X3DRegion box(X3DRect(-1, -5, 0x40000001, 0, -3, 0x40000002));
    X3DPointF centroid, calibrated;
    box.CalculateCentroid(X3DPointF(1, 1, 2), centroid, calibrated);
    EXPECT_EQ(centroid, X3DPointF(-1.0f, -4.5f, float(0x40000001)));
    EXPECT_EQ(calibrated.z, 2.0f * float(0x40000001));

    const X3DRegion wide(X3DRect(INT32_MAX - 4, 0, 0, INT32_MAX, 1, 1));
    wide.CalculateCentroid(X3DPointF(1, 1, 1), centroid, calibrated);
    EXPECT_EQ(centroid.x, float(INT32_MAX - 2.0));
}

// A region read from a stream keeps the runs it was read from and writes
// them again unchanged, when they are exactly what writing its mask gives;
// any other stored form (longer encodings, empty runs, a box wider than the
// voxels) is written afresh, as from the mask. Either way the region is the
// same, voxel for voxel.

// A stream form of a box with the given mask runs (alternating, clear first).
std::vector<UInt8> Form(const X3DRect& box, UInt32 volume, const std::vector<UInt8>& runs) {
    XMemoryStream out;
    for (SInt32 v : {box.itsLeft, box.itsTop, box.itsFront, box.itsRight, box.itsBottom, box.itsBack})
        out.Write32(UInt32(v));
    out.Write32(volume);
    out.Write8(1);
    out.Write32(UInt32(runs.size()));
    out.WriteBuffer8(runs.data(), runs.size());
    return out.TakeBuffer();
}

TEST(RegionStreamReuse, ReadRegionsWriteTheSameBytesAndCopiesShareThem) {
    std::mt19937 random(8);
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE(trial);
        const X3DRect box(-3, 2, 5, -3 + 1 + SInt32(random() % 40), 2 + 1 + SInt32(random() % 8),
                          5 + 1 + SInt32(random() % 6));
        std::vector<UInt8> mask(box.GetVolume());
        for (UInt8& byte : mask) byte = random() % 3 ? 0 : UInt8(1 + random() % 255);
        const X3DRegion made(box, mask.data());
        if (made.IsEmpty()) continue;
        const std::vector<UInt8> bytes = Written(made);
        const X3DRegion read = Read(bytes);
        EXPECT_EQ(read, made);
        EXPECT_EQ(read.GetBounds(), made.GetBounds());
        EXPECT_EQ(read.GetVolume(), made.GetVolume());
        EXPECT_EQ(Written(read), bytes);
        const X3DRegion copy = read;
        EXPECT_EQ(Written(copy), bytes);
        EXPECT_EQ(read.GetStreamUsage(), made.GetStreamUsage());
    }
}

TEST(RegionStreamReuse, OtherStoredFormsAreWrittenAsTheMaskGivesThem) {
    // A 4 x 1 x 1 box holding voxels 0, 1 and 3: the form writing gives is runs 0, 2, 1, 1.
    const X3DRect box(0, 0, 0, 4, 1, 1);
    const std::vector<UInt8> canonical = Form(box, 3, {0, 2, 1, 1});
    const X3DRegion expected = Read(canonical);
    EXPECT_EQ(expected.GetBounds(), box);
    EXPECT_EQ(Written(expected), canonical);
    const std::vector<std::vector<UInt8>> others = {
        {0x80, 0x00, 2, 1, 1},     // the first run in two bytes
        {0, 2, 0, 0, 1, 1},        // empty runs inside
        {0, 0x82, 0x80, 0x00, 1, 1},  // a longer encoding of 2
        {0, 0, 0, 2, 1, 1},        // empty runs at the start
    };
    for (const auto& runs : others) {
        const X3DRegion read = Read(Form(box, 3, runs));
        EXPECT_EQ(read, expected);
        EXPECT_EQ(Written(read), canonical);
    }
    // A stored box wider than its voxels shrinks to them.
    const X3DRegion wide = Read(Form(X3DRect(0, 0, 0, 6, 2, 1), 2, {1, 2, 9}));
    EXPECT_EQ(wide.GetBounds(), X3DRect(1, 0, 0, 3, 1, 1));
    EXPECT_FALSE(wide.HasMask());
    // A mask with every voxel set is a plain box.
    const X3DRegion full = Read(Form(X3DRect(0, 0, 0, 3, 2, 1), 6, {0, 6}));
    EXPECT_FALSE(full.HasMask());
    EXPECT_EQ(full.GetVolume(), 6u);
}

// Sparse masks in loose boxes, their runs crossing rows and planes: reading
// shrinks the box to the set voxels exactly as the voxels themselves give it.
TEST(RegionStreamReuse, LooseBoxesShrinkToTheirVoxels) {
    std::mt19937 random(33);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const SInt32 w = 1 + SInt32(random() % 40), h = 1 + SInt32(random() % 12), d = 1 + SInt32(random() % 6);
        const X3DRect box(-3, 5, 1, -3 + w, 5 + h, 1 + d);
        std::vector<UInt8> mask(box.GetVolume(), 0);
        const UInt32 density = 1 + random() % 60;
        UInt32 volume = 0;
        for (UInt8& v : mask) volume += (v = random() % 64 < density ? 1 : 0);
        if (volume == 0) continue;
        // The runs as LEB128 numbers: clear, set, clear, ...
        std::vector<UInt8> runs;
        auto put = [&runs](UInt64 n) {
            do {
                runs.push_back(UInt8((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
                n >>= 7;
            } while (n);
        };
        UInt8 state = 0;
        UInt64 length = 0;
        for (UInt8 v : mask) {
            if (v != state) put(length), length = 0, state = v;
            ++length;
        }
        put(length);
        // The box of the set voxels, found voxel by voxel.
        SInt32 lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
        for (SInt32 z = 0; z < d; ++z)
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x)
                    if (mask[size_t((z * h + y) * w + x)]) {
                        const SInt32 at[3] = {x, y, z};
                        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], at[a]), hi[a] = std::max(hi[a], at[a]);
                    }
        const X3DRect tight(-3 + lo[0], 5 + lo[1], 1 + lo[2], -3 + hi[0] + 1, 5 + hi[1] + 1, 1 + hi[2] + 1);
        const X3DRegion read = Read(Form(box, volume, runs));
        EXPECT_EQ(read.GetBounds(), tight);
        EXPECT_EQ(read.GetVolume(), volume);
        EXPECT_EQ(read, X3DRegion(box, mask.data()));
    }
}
}  // namespace

namespace {
// A region read from a stream keeps its mask as the stream's runs until
// something asks for its voxels; the mask then decoded is the one decoding at
// once gives, byte for byte, and copies share the decoding.
TEST(RegionStreamDeferred, MasksDecodedOnDemandEqualMasksDecodedAtOnce) {
    std::mt19937 random(21);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const X3DRect box(7, -4, 2, 7 + 2 + SInt32(random() % 30), -4 + 2 + SInt32(random() % 9),
                          2 + 1 + SInt32(random() % 5));
        std::vector<UInt8> mask(box.GetVolume());
        for (UInt8& byte : mask) byte = random() % 2 ? 0 : 255;
        const X3DRegion made(box, mask.data());
        if (!made.HasMask()) continue;
        const std::vector<UInt8> bytes = Written(made);
        const X3DRegion read = Read(bytes);
        // Bounds, count, stream form, size and equality need no mask.
        EXPECT_EQ(read.GetBounds(), made.GetBounds());
        EXPECT_EQ(read.GetVolume(), made.GetVolume());
        EXPECT_TRUE(read.HasMask());
        EXPECT_EQ(Written(read), bytes);
        EXPECT_EQ(read.GetStreamUsage(), made.GetStreamUsage());
        EXPECT_EQ(read, Read(bytes));
        EXPECT_FALSE(read.IsMaskResident());

        // Two copies asking at once from two threads decode it once, for both.
        const X3DRegion copy = read;
        const XMaskVolume* seen[2] = {};
        std::thread other([&] { seen[0] = copy.GetMaskVolume(); });
        seen[1] = read.GetMaskVolume();
        other.join();
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_TRUE(read.IsMaskResident());
        const XMaskVolume* atOnce = made.GetMaskVolume();
        ASSERT_NE(seen[1], nullptr);
        ASSERT_EQ(seen[1]->GetBounds(), atOnce->GetBounds());
        EXPECT_EQ(std::memcmp(seen[1]->GetData(), atOnce->GetData(), atOnce->GetSize()), 0);
        EXPECT_EQ(read, made);
        X3DPointF centroid, calCentroid, expected, calExpected;
        read.CalculateCentroid({0.2f, 0.2f, 0.5f}, centroid, calCentroid);
        made.CalculateCentroid({0.2f, 0.2f, 0.5f}, expected, calExpected);
        EXPECT_EQ(centroid, expected);
        EXPECT_EQ(calCentroid, calExpected);
    }
}
}  // namespace
