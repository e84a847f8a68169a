// Image samples (stored form, import into a library with calibration
// children) and image datasets (lazily read, shared volumes).
#include <cmath>

#include "ErrorOf.h"
#include "ImagingTestSupport.h"
#include "XClassRegistry.h"
#include "XDBFindChild.h"
#include "XDBGetSample.h"
#include "XDataFloat.h"
#include "XException.h"
#include "XGetCalibrationTool.h"
#include "XImageDataset.h"
#include "XImageImporter.h"
#include "XImageSample.h"
#include "XMemoryStream.h"
#include "XTiffWriter.h"

namespace {
// A two-channel, three-timepoint hyperstack file with a library beside it.
class ImageDatasetTest : public testing::Test {
protected:
    // Builds three timepoints of two UInt16 pattern volumes each. They are owned by itsVolumes and
    // grouped per timepoint in itsByTimepoint, the shape WriteHyperstack takes. SetUp then writes
    // the file at itsPath.
    void SetUp() override {
        for (UInt32 t = 0; t < 3; ++t) {
            itsByTimepoint.emplace_back();
            for (UInt32 c = 0; c < 2; ++c) {
                itsVolumes.push_back(MakePatternVolume(itsBox, XVoxelType::kUInt16, t, c));
                itsByTimepoint.back().push_back(itsVolumes.back().get());
            }
        }
        WriteImage(itsPath);
    }

    // Writes channel names, calibration 0.2, 0.2, 0.5 and a 30-second frame interval. It is also
    // used to overwrite the file after itsByTimepoint changes.
    void WriteImage(const std::filesystem::path& path) {
        XTiffWriter::Options options;
        options.itsChannelNames = {"DAPI", "Spots"};
        options.itsCalibration[0] = 0.2, options.itsCalibration[1] = 0.2, options.itsCalibration[2] = 0.5;
        options.itsFrameInterval = 30;
        XTiffWriter::WriteHyperstack(path, itsByTimepoint, options);
    }

    ScratchFolder itsFolder;
    // Declared after itsFolder, which its initialiser uses: members are built in declaration
    // order.
    std::filesystem::path itsPath = itsFolder / "cells.tif";
    X3DRect itsBox{0, 0, 0, 20, 16, 4};
    std::vector<std::unique_ptr<XVolume>> itsVolumes;
    std::vector<std::vector<const XVolume*>> itsByTimepoint;
};

// Each axis gets a different calibration, and the third time breaks the 30-second spacing, so
// swapped fields or times rebuilt from an interval would show in the round trip.
XImageSample MakeSample() {
    XImageSample sample("cells");
    XImageInfo info;
    info.itsPath = "/data/cells \xB5.tif";
    info.itsSizeX = 20, info.itsSizeY = 16, info.itsSizeZ = 4;
    info.itsChannelCount = 2, info.itsTimepointCount = 3, info.itsComponentCount = 3;
    info.itsVoxelType = XVoxelType::kFloat32;
    info.itsChannelNames = {"DAPI", "Spots"};
    info.itsComponentNames = {"Red", "Green", "Blue"};
    info.itsCalibration[0] = 0.2, info.itsCalibration[1] = 0.3, info.itsCalibration[2] = 0.5;
    info.itsTimes = {XTime(0), XTime(30'000'000), XTime(61'000'000)};
    sample.SetFromInfo(info);
    return sample;
}

std::vector<UInt8> StreamOf(const XImageSample& sample) {
    XMemoryStream stream;
    stream.WriteObject(sample);
    // Serialises the sample as WriteObject stores it and hands over the bytes.
    return stream.TakeBuffer();
}

TEST(ImageSample, StoredFormRoundTripsThroughTheClassRegistry) {
    const XImageSample sample = MakeSample();
    XMemoryStream stream(StreamOf(sample));
    auto read = stream.ReadObjectAs<XImageSample>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(stream.GetRemaining(), 0u);
    EXPECT_EQ(read->GetName(), "cells");
    EXPECT_EQ(read->GetImagePath(), sample.GetImagePath());
    EXPECT_EQ(read->GetBounds(), X3DRect(0, 0, 0, 20, 16, 4));
    EXPECT_EQ(read->GetChannelNames(), sample.GetChannelNames());
    // Channel names are numbered from 1; a number past the count gives an empty name.
    EXPECT_EQ(read->GetChannelName(2), "Spots");
    EXPECT_EQ(read->GetChannelName(3), "");
    EXPECT_EQ(read->GetComponentCount(), 3u);
    EXPECT_EQ(read->GetVoxelType(), XVoxelType::kFloat32);
    EXPECT_EQ(read->GetTimes(), sample.GetTimes());
    // Timepoints are numbered from 1 too, so 3 is the third stored time.
    EXPECT_EQ(read->GetTimepointTime(3), XTime(61'000'000));
    double x, y, z;
    read->GetCalibration(x, y, z);
    EXPECT_EQ(x, 0.2);
    EXPECT_EQ(y, 0.3);
    EXPECT_EQ(z, 0.5);
    // The predicted stream size must equal the bytes actually written.
    EXPECT_EQ(sample.GetStreamUsage(), StreamOf(sample).size());
    EXPECT_EQ(XClassRegistry::Get().GetName(610), "XImageSample");
    EXPECT_TRUE(XImageSample::kVersion.IsA(XDataSample::kVersion));

    // The duplicate must stream to exactly the same bytes as the original.
    auto copy = sample.Duplicate(0);
    auto* image = dynamic_cast<XImageSample*>(copy.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(StreamOf(*image), StreamOf(sample));
}

TEST(ImageSample, DamagedStoredFormsAreRefusedBeforeAllocating) {
    const std::vector<UInt8> good = StreamOf(MakeSample());
    // Every truncation.
    for (size_t length = 0; length < good.size(); ++length) {
        XMemoryStream stream(std::vector<UInt8>(good.begin(), good.begin() + length));
        EXPECT_NE(ErrorOf([&] { stream.ReadObject(); }), 0) << length;
    }
    // Values out of range: find each field by its known offset from the end.
    const size_t timesAt = good.size() - (4 + 3 * 8);
    // Copies the good bytes and overwrites four of them with value in the host's byte order.
    auto patched = [&](size_t at, UInt32 value) {
        std::vector<UInt8> bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // None of these counts matches the three times written; the largest would mean an enormous
    // allocation if it were trusted.
    for (UInt32 absurd : {0u, 4u, 0xFFFFFFFFu}) {
        XMemoryStream stream(patched(timesAt, absurd));
        EXPECT_EQ(ErrorOf([&] { stream.ReadObject(); }), kErrStreamCorrupt) << absurd;
    }
    XImageSample sample = MakeSample();
    // Object version, base version, name, class version, path, then the sizes.
    const size_t sizesAt = 4 + 4 + (4 + 5) + 4 + 4 + sample.GetImagePath().string().size();
    ASSERT_EQ(good[sizesAt], 20) << "the width";
    for (size_t axis = 0; axis < 3; ++axis) {
        // Width, height and depth lie four bytes apart, and each is zeroed in turn and must be
        // refused.
        XMemoryStream zeroSize(patched(sizesAt + 4 * axis, 0));
        EXPECT_EQ(ErrorOf([&] { zeroSize.ReadObject(); }), kErrStreamCorrupt) << axis;
    }
    // The x calibration follows the three sizes, one more 4-byte field and one byte.
    const size_t calibrationAt = sizesAt + 3 * 4 + 4 + 1;
    std::vector<UInt8> negative = good;
    const double minus = -1.0;
    std::memcpy(&negative[calibrationAt], &minus, 8);
    XMemoryStream badCalibration(negative);
    EXPECT_EQ(ErrorOf([&] { badCalibration.ReadObject(); }), kErrStreamCorrupt);
}

TEST_F(ImageDatasetTest, MakeSampleReadsTheFileAndTakesTheCallersOverrides) {
    auto sample = XImageImporter::MakeSample(itsPath, {});
    // Without overrides, the name is the file name and the path is made absolute.
    EXPECT_EQ(sample->GetName(), "cells.tif");
    EXPECT_EQ(sample->GetImagePath(), std::filesystem::absolute(itsPath));
    EXPECT_EQ(sample->GetBounds(), itsBox);
    EXPECT_EQ(sample->GetChannelNames(), (std::vector<XString>{"DAPI", "Spots"}));
    // Timepoint 3 lies two 30-second intervals after the first.
    EXPECT_EQ(sample->GetTimepointTime(3), XTime(60 * XTime::kOneSecond));
    double x, y, z;
    sample->GetCalibration(x, y, z);
    EXPECT_NEAR(x, 0.2, 1e-6);
    EXPECT_NEAR(y, 0.2, 1e-6);
    EXPECT_EQ(z, 0.5);

    XImageImporter::Options options;
    options.itsName = "my cells";
    // Only x and z are set; y keeps the file's 0.2, so an entry left unset overrides nothing.
    options.itsCalibration[0] = 0.1, options.itsCalibration[2] = 1.5;
    options.itsFrameInterval = 2.5;
    options.itsChannelNames = {"Nuclei", "Foci"};
    sample = XImageImporter::MakeSample(itsPath, options);
    EXPECT_EQ(sample->GetName(), "my cells");
    sample->GetCalibration(x, y, z);
    EXPECT_EQ(x, 0.1);
    EXPECT_NEAR(y, 0.2, 1e-6);
    EXPECT_EQ(z, 1.5);
    // Timepoint 2 is one 2.5-second interval in, which is 2'500'000 ticks.
    EXPECT_EQ(sample->GetTimepointTime(2), XTime(2'500'000));
    EXPECT_EQ(sample->GetChannelName(1), "Nuclei");

    XImageImporter::Options badCalibration;
    badCalibration.itsCalibration[1] = 0.0;
    // A zero calibration, a negative interval and a name count unlike the channel count are each
    // refused.
    EXPECT_EQ(ErrorOf([&] { XImageImporter::MakeSample(itsPath, badCalibration); }), kErrBadArgument);
    XImageImporter::Options badInterval;
    badInterval.itsFrameInterval = -1;
    EXPECT_EQ(ErrorOf([&] { XImageImporter::MakeSample(itsPath, badInterval); }), kErrBadArgument);
    XImageImporter::Options badNames;
    badNames.itsChannelNames = {"one"};
    EXPECT_EQ(ErrorOf([&] { XImageImporter::MakeSample(itsPath, badNames); }), kErrBadArgument);
}

TEST_F(ImageDatasetTest, ImportAddsTheSampleAndItsCalibrationChildrenInOneStep) {
    XSampleDB library(itsFolder / "library.lmlib");
    XImageImporter::Options options;
    options.itsCalibration[2] = 0.8;
    // Import adds the sample under the root together with one float child per axis, and records it
    // all under one undo name.
    const UInt32 id = XImageImporter::Import(itsPath, options, &library);
    EXPECT_EQ(library.GetNormalParent(id), XSampleDB::kRoot);
    EXPECT_EQ(library.GetSampleName(id), "cells.tif");
    EXPECT_EQ(library.GetUndoName(), "Import Image");
    // The z child takes the option's 0.8; x and y come from the file.
    for (auto [name, value] : {std::pair{"um/pixel (X)", 0.2}, {"um/pixel (Y)", 0.2}, {"um/pixel (Z)", 0.8}}) {
        const UInt32 child = XDBFindChild<XDataFloat>(id, name, 0, &library);
        ASSERT_NE(child, 0u) << name;
        EXPECT_NEAR(XDBGetSample<XDataFloat>(child, 0, &library)->GetValue(), value, 1e-6) << name;
    }
    {
        XDBGetSample<XImageSample> stored(id, 0, &library);
        EXPECT_EQ(stored->GetImagePath(), std::filesystem::absolute(itsPath));
        EXPECT_EQ(stored->GetTimepointCount(), 3u);
    }
    // The dataset takes its calibration from the children, which the user may change.
    XGetCalibrationTool::SetCalibrationValues(id, 0.25, 0.3, 1.0, &library);
    auto dataset = XImageDataset::Open(id, &library);
    double x, y, z;
    dataset->GetCalibration(x, y, z);
    EXPECT_EQ(x, 0.25);
    EXPECT_EQ(y, 0.3);
    EXPECT_EQ(z, 1.0);
    EXPECT_EQ(dataset->GetSampleID(), id);

    // A file that cannot be read adds nothing.
    const auto before = library.GetAllSamples();
    // 64 bytes of text do not make a TIFF file.
    WriteBytes(itsFolder / "broken.tif", std::vector<char>(64, 'x'));
    EXPECT_EQ(ErrorOf([&] { XImageImporter::Import(itsFolder / "broken.tif", {}, &library); }), kErrImageFile);
    EXPECT_EQ(ErrorOf([&] { XImageImporter::Import(itsFolder / "absent.tif", {}, &library); }), kErrImageFile);
    EXPECT_EQ(library.GetAllSamples(), before);
    // The first child is a calibration value, not an image sample, so it cannot be opened as a
    // dataset.
    EXPECT_EQ(ErrorOf([&] { XImageDataset::Open(library.GetChildren(id).front(), &library); }),
              kErrWrongSampleClass);
}

TEST_F(ImageDatasetTest, VolumesAreReadOnFirstRequestAndSharedAfterwards) {
    auto sample = XImageImporter::MakeSample(itsPath, {});
    XImageDataset dataset(*sample);
    EXPECT_EQ(dataset.GetChannelCount(), 2u);
    EXPECT_EQ(dataset.GetTimepointCount(), 3u);
    EXPECT_EQ(dataset.GetChannelName(1), "DAPI");
    EXPECT_EQ(dataset.GetTimepointTime(2), XTime(30 * XTime::kOneSecond));
    EXPECT_EQ(dataset.GetDatasetBounds(), itsBox);
    // Channels start measured; a channel past the count reports false.
    EXPECT_TRUE(dataset.IsChannelMeasured(2));
    dataset.SetChannelMeasured(2, false);
    EXPECT_FALSE(dataset.IsChannelMeasured(2));
    EXPECT_FALSE(dataset.IsChannelMeasured(3));

    // Nothing is read until a volume is asked for: a dataset over a moved file answers everything else.
    std::filesystem::rename(itsPath, itsFolder / "moved.tif");
    XImageDataset early(*sample);
    EXPECT_EQ(early.GetChannelName(2), "Spots");
    try {
        early.GetVolume(1, 1);
        ADD_FAILURE() << "read a moved file";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrImageFile);
        // The error text names the absolute path the sample recorded.
        EXPECT_NE(e.GetText().find(std::filesystem::absolute(itsPath).string()), std::string::npos) << e.GetText();
    }
    // Moves the file back for the rest of the test.
    std::filesystem::rename(itsFolder / "moved.tif", itsPath);

    // GetVolume takes the timepoint first and then the channel, both counted from 1: this is
    // timepoint 2, channel 1.
    auto a = dataset.GetVolume(2, 1);
    auto b = dataset.GetVolume(2, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetOwner(), b->GetOwner());
    EXPECT_EQ(a->GetBase(), b->GetBase()) << "two requests share the loaded planes";
    XImageDataset other(*sample);
    EXPECT_EQ(other.GetVolume(2, 1)->GetBase(), a->GetBase()) << "datasets of one file share too";
    // Timepoint 3 is a different volume with its own planes.
    EXPECT_NE(dataset.GetVolume(3, 1)->GetBase(), a->GetBase());
    EXPECT_EQ(a->GetBounds(), itsBox);
    // The loops start at 0 because itsBox starts at the origin.
    for (SInt32 z = 0; z < itsBox.itsBack; ++z)
        for (SInt32 y = 0; y < itsBox.itsBottom; ++y)
            for (SInt32 x = 0; x < itsBox.itsRight; ++x)
                ASSERT_EQ(a->GetValue(x, y, z), itsByTimepoint[1][0]->GetValue(x, y, z));
    // Index 0, a timepoint past 3 and a channel past 2 each give null instead of throwing.
    EXPECT_EQ(dataset.GetVolume(0, 1), nullptr);
    EXPECT_EQ(dataset.GetVolume(4, 1), nullptr);
    EXPECT_EQ(dataset.GetVolume(1, 3), nullptr);
}

TEST_F(ImageDatasetTest, NonAsciiFileNamesKeepTheirSpellingInNamesAndErrors) {
    // The file name holds multi-byte UTF-8 sequences.
    const auto utf8Path = itsFolder / "cellules \xC3\xA9t\xC3\xA9.tif";
    std::filesystem::copy_file(itsPath, utf8Path);
    auto sample = XImageImporter::MakeSample(utf8Path, {});
    // The name is expected in the 8-bit form below, while the path and its stored copy keep the
    // UTF-8 bytes.
    EXPECT_EQ(sample->GetName(), "cellules \xE9t\xE9.tif") << "8-bit text, as every name of the library";
    EXPECT_EQ(sample->GetImagePath(), utf8Path) << "the path itself is kept byte for byte";
    XMemoryStream stream(StreamOf(*sample));
    EXPECT_EQ(stream.ReadObjectAs<XImageSample>()->GetImagePath(), utf8Path);
    std::filesystem::remove(utf8Path);
    try {
        XImageDataset(*sample).GetVolume(1, 1);
        ADD_FAILURE() << "read a removed file";
    } catch (const XException& e) {
        // ToUTF8 turns the error text back into UTF-8 so it can be searched for the path's bytes.
        EXPECT_NE(e.GetText().ToUTF8().find(utf8Path.string()), std::string::npos) << e.GetText().ToUTF8();
    }
}

TEST_F(ImageDatasetTest, AFileReplacedByAnotherImageIsRefusedByName) {
    auto sample = XImageImporter::MakeSample(itsPath, {});
    // Dropping the last timepoint and rewriting gives a file with the same name but a different
    // shape.
    itsByTimepoint.pop_back();  // two timepoints instead of three
    WriteImage(itsPath);
    XImageDataset dataset(*sample);
    try {
        dataset.CheckFile();
        ADD_FAILURE() << "accepted a file of another shape";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrImageFile);
        EXPECT_NE(e.GetText().find("no longer matches"), std::string::npos) << e.GetText();
        EXPECT_NE(e.GetText().find(itsPath.filename().string()), std::string::npos) << e.GetText();
    }
    // GetVolume refuses the changed file as well.
    EXPECT_EQ(ErrorOf([&] { dataset.GetVolume(1, 1); }), kErrImageFile);
}
}  // namespace
