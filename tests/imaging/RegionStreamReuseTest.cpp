// A region read from a stream keeps the runs it was read from and writes
// them again unchanged, when they are exactly what writing its mask gives;
// any other stored form (longer encodings, empty runs, a box wider than the
// voxels) is written afresh, as from the mask. Either way the region is the
// same, voxel for voxel.
#include <gtest/gtest.h>
#include <random>

#include "X3DRegion.h"
#include "XMemoryStream.h"

namespace {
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
}  // namespace
