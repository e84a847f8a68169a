// Writing ImageJ hyperstacks and reading them back as shared, lazily loaded volumes.
#include <fmt/format.h>

#include "ImagingTestSupport.h"
#include "XException.h"
#include "XImageStack.h"
#include "XTiffReader.h"
#include "XTiffWriter.h"

namespace {
// A hyperstack of `channels` x `timepoints` pattern volumes over `box`.
struct Hyperstack {
    // Owns the volumes; byTimepoint holds views of them indexed [timepoint][channel], the shape
    // WriteHyperstack takes.
    std::vector<std::unique_ptr<XVolume>> volumes;
    std::vector<std::vector<const XVolume*>> byTimepoint;

    Hyperstack(const X3DRect& box, XVoxelType type, UInt32 channels, UInt32 timepoints) {
        for (UInt32 t = 0; t < timepoints; ++t) {
            byTimepoint.emplace_back();
            for (UInt32 c = 0; c < channels; ++c) {
                volumes.push_back(MakePatternVolume(box, type, t, c));
                byTimepoint.back().push_back(volumes.back().get());
            }
        }
    }
};

// Compares bounds and voxel type first, then every voxel over the box's own range, stopping at the
// first difference.
bool SameVoxels(const XVolume& a, const XVolume& b) {
    const X3DRect& box = a.GetBounds();
    if (box != b.GetBounds() || a.GetType() != b.GetType()) return false;
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x)
                if (a.GetValue(x, y, z) != b.GetValue(x, y, z)) return false;
    return true;
}

TEST(TiffWriter, HyperstacksRoundTripEveryVoxelTypeAndTheirMetadata) {
    ScratchFolder folder;
    struct Case {
        XVoxelType type;
        XTiffCompression compression;
        UInt32 channels, timepoints, depth;
    };
    // Covers each voxel type once, three compressions, and both single and several channels,
    // timepoints and planes.
    for (const Case& k : {Case{XVoxelType::kUInt8, XTiffCompression::kNone, 1, 1, 1},
                          Case{XVoxelType::kUInt16, XTiffCompression::kDeflate, 2, 3, 4},
                          Case{XVoxelType::kUInt32, XTiffCompression::kLZW, 1, 2, 3},
                          Case{XVoxelType::kFloat32, XTiffCompression::kNone, 3, 1, 2}}) {
        SCOPED_TRACE(int(k.type));
        // 37 by 23 gives rows of an odd length.
        const X3DRect box(0, 0, 0, 37, 23, SInt32(k.depth));
        Hyperstack stack(box, k.type, k.channels, k.timepoints);
        XTiffWriter::Options options;
        options.itsCalibration[0] = 0.2, options.itsCalibration[1] = 0.25, options.itsCalibration[2] = 0.5;
        options.itsFrameInterval = 30;
        options.itsCompression = k.compression;
        for (UInt32 c = 1; c <= k.channels; ++c)
            options.itsChannelNames.push_back(XString("Ch\xB5 " + std::to_string(c)));
        const auto path = folder / "stack.tif";
        XTiffWriter::WriteHyperstack(path, stack.byTimepoint, options);

        const XImageInfo info = XTiffReader::ReadInfo(path);
        EXPECT_EQ(info.itsFormat, XImageFormat::kImageJ);
        EXPECT_EQ(info.GetBounds(), box);
        EXPECT_EQ(info.itsVoxelType, k.type);
        EXPECT_EQ(info.itsChannelCount, k.channels);
        EXPECT_EQ(info.itsTimepointCount, k.timepoints);
        EXPECT_EQ(info.itsChannelNames, options.itsChannelNames);
        EXPECT_NEAR(info.itsCalibration[0], 0.2, 1e-6);
        EXPECT_NEAR(info.itsCalibration[1], 0.25, 1e-6);
        // A single plane reads back with z calibration 1.0, and a single timepoint with interval
        // 0, whatever was asked.
        EXPECT_NEAR(info.itsCalibration[2], k.depth > 1 ? 0.5 : 1.0, 1e-9);
        EXPECT_EQ(info.itsFrameInterval, k.timepoints > 1 ? 30.0 : 0.0);
        ASSERT_EQ(info.itsTimes.size(), k.timepoints);
        // The last time is (timepoints - 1) intervals of 30 seconds; for 3 timepoints that is
        // 60'000'000 ticks.
        EXPECT_EQ(info.itsTimes.back().GetTicks(), SInt64(k.timepoints - 1) * 30'000'000);

        XImageStack read(info);
        for (UInt32 t = 0; t < k.timepoints; ++t)
            for (UInt32 c = 0; c < k.channels; ++c)
                EXPECT_TRUE(SameVoxels(*read.GetVolume(t + 1, c + 1), *stack.byTimepoint[t][c])) << t << "," << c;
        // The same path is rewritten in each case, so any extra entry would be a leftover
        // temporary file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
            << "no temporary file may stay behind";
    }
}

TEST(TiffWriter, RefusesInconsistentVolumesAndLeavesNothingBehindOnFailure) {
    ScratchFolder folder;
    Hyperstack a(X3DRect(0, 0, 0, 8, 8, 2), XVoxelType::kUInt16, 2, 1);
    Hyperstack b(X3DRect(0, 0, 0, 9, 8, 2), XVoxelType::kUInt16, 1, 1);
    // Writes, expects the given error number, and checks that nothing was created at path.
    auto expectRefused = [&](std::vector<std::vector<const XVolume*>> volumes, XTiffWriter::Options options,
                             const std::filesystem::path& path, SInt32 number) {
        try {
            XTiffWriter::WriteHyperstack(path, volumes, options);
            ADD_FAILURE() << "written";
        } catch (const XException& e) {
            EXPECT_EQ(e.GetErrorNumber(), number) << e.GetText();
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    };
    const auto path = folder / "out.tif";
    expectRefused({}, {}, path, kErrBadArgument);
    // One timepoint of two volumes, 8 and 9 voxels wide.
    expectRefused({{a.byTimepoint[0][0], b.byTimepoint[0][0]}}, {}, path, kErrBadArgument);  // sizes differ
    // Two timepoints with two and one channels.
    expectRefused({a.byTimepoint[0], {a.byTimepoint[0][0]}}, {}, path, kErrBadArgument);   // channels differ
    XTiffWriter::Options names;
    names.itsChannelNames = {"only one"};
    // One name for two channels.
    expectRefused({a.byTimepoint[0]}, names, path, kErrBadArgument);
    XTiffWriter::Options zero;
    zero.itsCalibration[2] = 0;
    // A zero z calibration.
    expectRefused({a.byTimepoint[0]}, zero, path, kErrBadArgument);
    // A folder that does not exist fails as a file error, not an argument error.
    expectRefused({a.byTimepoint[0]}, {}, folder / "no such folder" / "out.tif", kErrFile);
    // Every failure left the folder empty.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

class ImageStackTest : public testing::Test {
protected:
    void SetUp() override {
        XTiffWriter::Options options;
        XTiffWriter::WriteHyperstack(itsPath, itsSource.byTimepoint, options);
    }
    ScratchFolder itsFolder;
    std::filesystem::path itsPath = itsFolder / "stack.tif";
    // 16 x 12 x 3 UInt16 volumes, 2 channels at 2 timepoints, written in SetUp with default
    // options.
    Hyperstack itsSource{X3DRect(0, 0, 0, 16, 12, 3), XVoxelType::kUInt16, 2, 2};
};

TEST_F(ImageStackTest, LoadsAVolumeOnFirstRequestAndSharesItAfterwards) {
    XImageStack stack(itsPath);
    // Nothing is read when the stack is opened.
    EXPECT_FALSE(stack.IsLoaded(1, 2));
    auto first = stack.GetVolume(1, 2);
    EXPECT_TRUE(stack.IsLoaded(1, 2));
    EXPECT_FALSE(stack.IsLoaded(2, 2)) << "only the volume asked for is read";
    auto second = stack.GetVolume(1, 2);
    // Each request gives a new view object over the same owner and planes.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetOwner(), second->GetOwner());
    EXPECT_EQ(first->GetBase(), second->GetBase()) << "views share the loaded planes, never copy them";
    EXPECT_NE(stack.GetVolume(2, 2)->GetBase(), first->GetBase());
    // 16 voxels of 2 bytes make a 32-byte row; 12 such rows make a 384-byte plane.
    EXPECT_EQ(first->GetRowStride(), 16 * 2);
    EXPECT_EQ(first->GetPlaneStride(), 16 * 12 * 2);
    EXPECT_TRUE(SameVoxels(*first, *itsSource.byTimepoint[0][1]));
    // Index 0, timepoint 3 and channel 3 fall outside the 2 x 2 stack and give null.
    EXPECT_EQ(stack.GetVolume(0, 1), nullptr);
    EXPECT_EQ(stack.GetVolume(3, 1), nullptr);
    EXPECT_EQ(stack.GetVolume(1, 3), nullptr);
}

TEST_F(ImageStackTest, ViewsOutliveTheStackAndTheFile) {
    std::unique_ptr<XVolume> view;
    {
        XImageStack stack(itsPath);
        // The view stays usable after the stack is gone and the file removed, so it keeps the
        // loaded planes alive itself.
        view = stack.GetVolume(2, 1);
    }
    std::filesystem::remove(itsPath);
    EXPECT_TRUE(SameVoxels(*view, *itsSource.byTimepoint[1][0]));
}

TEST_F(ImageStackTest, AMissingFileIsNamedWhenAVolumeIsFirstRead) {
    XImageStack stack(itsPath);
    auto loaded = stack.GetVolume(1, 1);
    std::filesystem::rename(itsPath, itsFolder / "moved.tif");
    EXPECT_NE(stack.GetVolume(1, 1), nullptr) << "a loaded volume needs no file";
    try {
        // Channel 2 of timepoint 1 was never loaded, so this read needs the moved file and names
        // its path.
        stack.GetVolume(1, 2);
        ADD_FAILURE() << "read a file that is gone";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrImageFile);
        EXPECT_NE(e.GetText().find(itsPath.string()), std::string::npos) << e.GetText();
    }
}

TEST_F(ImageStackTest, SharedStacksAreOnePerUnchangedFile) {
    auto a = XImageStack::OpenShared(itsPath);
    // The "." component resolves to the same file, so both calls return one stack.
    auto b = XImageStack::OpenShared(itsFolder.Path() / "." / "stack.tif");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetVolume(1, 1)->GetBase(), b->GetVolume(1, 1)->GetBase());
    // A rewritten file is a new stack.
    Hyperstack other(X3DRect(0, 0, 0, 5, 5, 1), XVoxelType::kUInt8, 1, 1);
    // Rewriting the file gives the next OpenShared a new stack, while a keeps the old contents.
    XTiffWriter::WriteHyperstack(itsPath, other.byTimepoint, {});
    auto c = XImageStack::OpenShared(itsPath);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->GetBounds(), X3DRect(0, 0, 0, 5, 5, 1));
    EXPECT_EQ(a->GetBounds(), X3DRect(0, 0, 0, 16, 12, 3)) << "earlier users keep what they opened";
}
// The volumes of all stacks together stay within the memory limit: volumes
// nobody uses go first, released timepoints are read again when asked for,
// and a volume that cannot fit is refused with the sizes named.
TEST_F(ImageStackTest, VolumesOfAllStacksStayWithinTheMemoryLimit) {
    // 16 x 12 x 3 voxels of 2 bytes make 1152 bytes per volume, so the limit of 2 * 1152 = 2304
    // holds exactly two.
    const UInt64 volume = 16 * 12 * 3 * 2;
    // Sets the limit for this test and puts back 0 when it leaves, even after a failed assertion.
    struct Limit {
        Limit(UInt64 bytes) { XImageStack::SetMemoryLimit(bytes); }
        ~Limit() { XImageStack::SetMemoryLimit(0); }
    } limit(2 * volume);
    const UInt64 heldBefore = XImageStack::GetHeldBytes();
    ASSERT_EQ(heldBefore, 0u);
    // Two stacks over one file, so the limit is seen to span stacks.
    XImageStack stack(itsPath), other(itsPath);
    auto a = stack.GetVolume(1, 1);
    auto b = other.GetVolume(1, 2);
    EXPECT_EQ(XImageStack::GetHeldBytes(), 2 * volume);
    try {
        // A third volume would need 1152 more bytes while both held ones are still in use, so it
        // is refused.
        stack.GetVolume(2, 1);
        ADD_FAILURE() << "passed the limit";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrImageFile);
        // With volume 1152, the message names 1152, 2304 and 2304.
        EXPECT_NE(e.GetText().find(fmt::format("a volume of {} bytes does not fit the memory limit of {} bytes with "
                                               "the {} bytes",
                                               volume, 2 * volume, 2 * volume)),
                  std::string::npos)
            << e.GetText();
    }
    // The other stack's volume, once nobody else holds it, makes room.
    b.reset();
    auto c = stack.GetVolume(2, 1);
    EXPECT_FALSE(other.IsLoaded(1, 2));
    EXPECT_TRUE(SameVoxels(*c, *itsSource.byTimepoint[1][0]));
    // Released, a volume still viewed stays valid and is read again when asked for.
    stack.Release(1);
    EXPECT_FALSE(stack.IsLoaded(1, 1));
    EXPECT_TRUE(SameVoxels(*a, *itsSource.byTimepoint[0][0]));
    a.reset();
    // With a gone, only c's 1152 bytes remain counted.
    EXPECT_EQ(XImageStack::GetHeldBytes(), volume);
    // Timepoint 1 is read from the file again.
    EXPECT_TRUE(SameVoxels(*stack.GetVolume(1, 1), *itsSource.byTimepoint[0][0]));
    c.reset();
}
}  // namespace
