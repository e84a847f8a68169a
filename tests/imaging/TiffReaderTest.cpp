// Reading TIFF stacks: plain stacks, ImageJ hyperstacks and OME-TIFF, every
// supported voxel type and storage, the metadata, and damaged files.
#include <cmath>
#include <fmt/format.h>

#include "ImagingTestSupport.h"
#include "XException.h"
#include "XImageStack.h"
#include "XTiffReader.h"
#include "XTiffWriter.h"

namespace {
// The value FillPage stored for a voxel, as the file holds it.
double StoredValue(const RawPage& format, UInt32 t, UInt32 c, UInt32 z, UInt32 y, UInt32 x, UInt32 k) {
    // PatternValue gives the ideal value as a double. A 32-bit float file can only hold it at
    // float precision and a 32-bit unsigned file only as a whole UInt32, so the value goes through
    // that type before comparing; other widths are compared as they are.
    const double v = PatternValue(t, c, z, y, x, format.bits, k);
    if (format.bits == 32 && format.sampleFormat == SAMPLEFORMAT_IEEEFP) return double(float(v));
    if (format.bits == 32) return double(UInt32(v));
    return v;
}

// Every volume of the file holds, plane by plane, the pattern of its (t, c, z).
testing::AssertionResult HoldsPattern(const XImageInfo& info, const RawPage& format) {
    // Opens a stack from the info already read and compares every voxel component of every (t, c)
    // volume. The loops count from 0 as the pattern does, while GetVolume and GetValue's component
    // count from 1. The first mismatch ends the check with its coordinates and both values.
    XImageStack stack(info);
    for (UInt32 t = 0; t < info.itsTimepointCount; ++t) {
        for (UInt32 c = 0; c < info.itsChannelCount; ++c) {
            auto volume = stack.GetVolume(t + 1, c + 1);
            // A missing volume fails at once instead of being used below.
            if (!volume) return testing::AssertionFailure() << "no volume " << t << "," << c;
            for (UInt32 z = 0; z < info.itsSizeZ; ++z)
                for (UInt32 y = 0; y < info.itsSizeY; ++y)
                    for (UInt32 x = 0; x < info.itsSizeX; ++x)
                        for (UInt32 k = 0; k < info.itsComponentCount; ++k) {
                            const double got = volume->GetValue(x, y, z, k + 1);
                            const double want = StoredValue(format, t, c, z, y, x, k);
                            if (got != want)
                                return testing::AssertionFailure() << fmt::format(
                                           "t{} c{} z{} y{} x{} k{}: {} instead of {}", t, c, z, y, x, k, got, want);
                        }
        }
    }
    return testing::AssertionSuccess();
}

// Builds one page per (t, c, z), each a copy of format filled with that plane's pattern. Only the
// first page keeps the description, so ImageJ or OME metadata appears once, on page 1.
std::vector<RawPage> Pages(const RawPage& format, const std::vector<std::array<UInt32, 3>>& tczOfPages) {
    std::vector<RawPage> pages;
    for (auto [t, c, z] : tczOfPages) {
        RawPage page = format;
        FillPage(page, t, c, z);
        if (!pages.empty()) page.description.clear();
        pages.push_back(std::move(page));
    }
    return pages;
}

// (t, c, z) of the pages of a stack laid out with c fastest, then z, then t (ImageJ).
std::vector<std::array<UInt32, 3>> ImageJOrder(UInt32 c, UInt32 z, UInt32 t) {
    // For c = 2, z = 3, t = 2 this yields 12 entries, each stored as {t, c, z}: {0,0,0}, {0,1,0},
    // {0,0,1}, {0,1,1}, ... {1,1,2}.
    std::vector<std::array<UInt32, 3>> order;
    for (UInt32 ti = 0; ti < t; ++ti)
        for (UInt32 zi = 0; zi < z; ++zi)
            for (UInt32 ci = 0; ci < c; ++ci) order.push_back({ti, ci, zi});
    return order;
}

// One file to write and what reading it must give. The defaults are one plane of one 16-bit
// component without calibration, so each case sets only what differs from a plain single page.
struct ReadCase {
    std::string name;
    RawPage format;
    std::vector<std::array<UInt32, 3>> pages;  // (t, c, z) written on each page, in file order
    // Passed as the libtiff open mode: the cases use "w" for little-endian, "wb" for big-endian
    // and "w8b" for big-endian BigTIFF.
    const char* mode = "w";
    // Expected layout and metadata.
    UInt32 z = 1, c = 1, t = 1, components = 1;
    XVoxelType type = XVoxelType::kUInt16;
    XImageFormat kind = XImageFormat::kPlainTiff;
    std::array<double, 3> calibration = {1, 1, 1};
    bool calibrated = false;
    double interval = 0;
    std::vector<XString> channelNames;
    std::vector<double> timesSeconds;  // empty: not checked
};

// Gives gtest the case name to print for this parameter.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Every expectation keeps its default; callers change only what their case needs.
ReadCase Case(std::string name, const RawPage& format, std::vector<std::array<UInt32, 3>> pages,
              const char* mode = "w") {
    ReadCase k;
    k.name = std::move(name), k.format = format, k.pages = std::move(pages), k.mode = mode;
    return k;
}

// Other fields keep RawPage's defaults. The OME size case below expects pages of 8 x 6, and the
// 64-bit case fills 8 x 6 x 8 bytes, so the default page is 8 x 6.
RawPage Format(UInt16 bits, UInt16 sampleFormat = SAMPLEFORMAT_UINT) {
    RawPage f;
    f.bits = bits, f.sampleFormat = sampleFormat;
    return f;
}

std::vector<ReadCase> ReadCases() {
    std::vector<ReadCase> cases;
    {
        ReadCase k = Case("plain 8-bit 2D", Format(8), {{0, 0, 0}});
        k.type = XVoxelType::kUInt8;
        k.channelNames = {"Channel 1"};
        cases.push_back(k);
    }
    {
        // A height of 11 with 4 rows per strip gives strips of 4, 4 and 3 rows, so the last strip
        // is short.
        ReadCase k = Case("plain 16-bit stack, LZW, strips of 4 rows", Format(16), ImageJOrder(1, 5, 1));
        k.format.compression = COMPRESSION_LZW, k.format.rowsPerStrip = 4, k.format.height = 11;
        k.z = 5;
        cases.push_back(k);
    }
    {
        ReadCase k = Case("plain 32-bit float stack in 16 x 16 tiles with partial edge tiles",
                   Format(32, SAMPLEFORMAT_IEEEFP), ImageJOrder(1, 3, 1));
        // 40 x 20 in 16 x 16 tiles needs 3 tiles across and 2 down. The right-hand tiles hold 8
        // real columns and the bottom tiles 4 real rows.
        k.format.width = 40, k.format.height = 20, k.format.tileSize = 16;
        k.z = 3, k.type = XVoxelType::kFloat32;
        cases.push_back(k);
    }
    {
        ReadCase k = Case("plain 32-bit unsigned, deflate, big-endian", Format(32), ImageJOrder(1, 2, 1), "wb");
        k.format.compression = COMPRESSION_ADOBE_DEFLATE;
        k.z = 2, k.type = XVoxelType::kUInt32;
        cases.push_back(k);
    }
    {
        ReadCase k = Case("plain 16-bit big-endian BigTIFF, resolution in centimetres", Format(16), ImageJOrder(1, 2, 1),
                   "w8b");
        // 20000 pixels per centimetre is 10000 / 20000 = 0.5 micrometres per pixel, and 25000
        // gives 0.4. With no depth information z stays at 1.
        k.format.xResolution = 20000, k.format.yResolution = 25000, k.format.resolutionUnit = RESUNIT_CENTIMETER;
        k.z = 2, k.calibration = {0.5, 0.4, 1.0}, k.calibrated = true;
        cases.push_back(k);
    }
    {
        // Three RGB samples per pixel read as one channel of three components, named Red, Green
        // and Blue in the checks.
        ReadCase k = Case("plain RGB, one channel of three components", Format(8), ImageJOrder(1, 2, 1));
        k.format.samples = 3, k.format.photometric = PHOTOMETRIC_RGB;
        k.z = 2, k.components = 3, k.type = XVoxelType::kUInt8;
        cases.push_back(k);
    }
    {
        ReadCase k = Case("ImageJ hyperstack, 2 channels, 3 slices, 2 frames, microns", Format(16), ImageJOrder(2, 3, 2));
        // images=12 agrees with 2 x 3 x 2 planes. 5 pixels per micron gives 0.2 per pixel, spacing
        // gives z, and finterval 30 puts the timepoints at 0 and 30 seconds. Channels without
        // names get numbered names.
        k.format.description =
            "ImageJ=1.54f\nimages=12\nchannels=2\nslices=3\nframes=2\nhyperstack=true\nunit=micron\n"
            "spacing=0.5\nfinterval=30\nloop=false\n";
        k.format.xResolution = 5, k.format.yResolution = 5;
        k.z = 3, k.c = 2, k.t = 2, k.kind = XImageFormat::kImageJ;
        k.calibration = {0.2, 0.2, 0.5}, k.calibrated = true, k.interval = 30;
        k.timesSeconds = {0, 30};
        k.channelNames = {"Channel 1", "Channel 2"};
        cases.push_back(k);
    }
    {
        ReadCase k = Case("ImageJ frames only, nanometres, interval in minutes", Format(8), ImageJOrder(1, 1, 3));
        // In nanometres, 0.01 pixels per nm is 100 nm = 0.1 micrometres, and 0.02 gives 0.05. With
        // no spacing, z is 1 nm = 0.001, and 0.5 minutes is 30 seconds.
        k.format.description = "ImageJ=1.54f\nimages=3\nframes=3\nunit=nm\nfinterval=0.5\ntunit=min\n";
        k.format.xResolution = 0.01f, k.format.yResolution = 0.02f;
        k.t = 3, k.type = XVoxelType::kUInt8, k.kind = XImageFormat::kImageJ;
        k.calibration = {0.1, 0.05, 0.001}, k.calibrated = true, k.interval = 30;
        k.timesSeconds = {0, 30, 60};
        cases.push_back(k);
    }
    {
        ReadCase k = Case("ImageJ slices from images= alone, escaped micro sign, negative spacing", Format(16), ImageJOrder(1, 4, 1));
        // With no slices= key, the four images become slices. The escaped micro sign still means
        // micrometres, 4 pixels per unit gives 0.25, and spacing -2 is taken as 2.
        k.format.description = "ImageJ=1.54f\nimages=4\nunit=\\u00B5m\nspacing=-2\n";
        k.format.xResolution = 4, k.format.yResolution = 4;
        k.z = 4, k.kind = XImageFormat::kImageJ, k.calibration = {0.25, 0.25, 2.0}, k.calibrated = true;
        cases.push_back(k);
    }
    {
        // Z fastest, then C, then T.
        ReadCase k = Case("OME XYZCT, named channels, nanometre sizes, time increment", Format(16), {});
        for (UInt32 t = 0; t < 2; ++t)
            for (UInt32 c = 0; c < 2; ++c)
                for (UInt32 z = 0; z < 3; ++z) k.pages.push_back({t, c, z});
        // The reader must get past the XML declaration and the comment. It must take 200 nm as 0.2
        // micrometres, a PhysicalSizeY without a unit as micrometres, PhysicalSizeZ in single
        // quotes as 1.5 and 2 minutes as 120 seconds, and it must decode &amp; in the channel
        // name.
        k.format.description =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written by a test -->\n"
            "<OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\"><Image ID=\"Image:0\" Name=\"x\">"
            "<Pixels ID=\"Pixels:0\" DimensionOrder=\"XYZCT\" Type=\"uint16\" SizeX=\"8\" SizeY=\"6\" SizeZ=\"3\" "
            "SizeC=\"2\" SizeT=\"2\" PhysicalSizeX=\"200\" PhysicalSizeXUnit=\"nm\" PhysicalSizeY=\"0.25\" "
            "PhysicalSizeZ='1.5' TimeIncrement=\"2\" TimeIncrementUnit=\"min\">"
            "<Channel ID=\"Channel:0:0\" Name=\"DAPI &amp; co\" SamplesPerPixel=\"1\"/>"
            "<Channel ID=\"Channel:0:1\" Name=\"Spots\" SamplesPerPixel=\"1\"><LightPath/></Channel>"
            "<TiffData IFD=\"0\" PlaneCount=\"12\"/></Pixels></Image></OME>";
        k.z = 3, k.c = 2, k.t = 2, k.kind = XImageFormat::kOMETiff;
        k.calibration = {0.2, 0.25, 1.5}, k.calibrated = true, k.interval = 120;
        k.channelNames = {"DAPI & co", "Spots"};
        k.timesSeconds = {0, 120};
        cases.push_back(k);
    }
    {
        // Planes mapped one by one, in a page order unlike the dimension order, with plane times.
        ReadCase k = Case("OME TiffData per plane, shuffled pages, plane times", Format(8), {});
        std::string tiffData, planes;
        // Page p holds plane planeOfPage[p] as {t, c, z}, so page 0 is t 1, c 1 and page 1 is t 0,
        // c 0; each TiffData entry maps its IFD to that plane.
        const std::array<std::array<UInt32, 3>, 4> planeOfPage = {{{1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
        for (UInt32 p = 0; p < 4; ++p) {
            auto [t, c, z] = planeOfPage[p];
            k.pages.push_back({t, c, z});
            // The ome: prefix must be resolved. The UUID names case.tif, the file the test writes,
            // so these planes count as being in this file.
            tiffData += fmt::format("<ome:TiffData IFD=\"{}\" FirstC=\"{}\" FirstT=\"{}\" FirstZ=\"{}\" "
                                    "PlaneCount=\"1\"><ome:UUID FileName=\"case.tif\">urn:uuid:1</ome:UUID>"
                                    "</ome:TiffData>",
                                    p, c, t, z);
        }
        // Timepoint 0 must take 0.5 from its channel-0 plane rather than the 0.7 of channel 1, and
        // timepoint 1 gets 2500 ms = 2.5 s; the expected interval of 2.0 is their difference.
        planes = "<ome:Plane TheZ=\"0\" TheC=\"0\" TheT=\"0\" DeltaT=\"0.5\"/>"
                 "<ome:Plane TheZ=\"0\" TheC=\"1\" TheT=\"0\" DeltaT=\"0.7\"/>"
                 "<ome:Plane TheZ=\"0\" TheC=\"0\" TheT=\"1\" DeltaT=\"2500\" DeltaTUnit=\"ms\"/>";
        k.format.description = "<ome:OME xmlns:ome=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\">"
                               "<ome:Image ID=\"Image:0\"><ome:Pixels DimensionOrder=\"XYCTZ\" SizeX=\"8\" "
                               "SizeY=\"6\" SizeZ=\"1\" SizeC=\"2\" SizeT=\"2\">" +
                               tiffData + planes + "</ome:Pixels></ome:Image></ome:OME>";
        k.c = 2, k.t = 2, k.type = XVoxelType::kUInt8, k.kind = XImageFormat::kOMETiff;
        k.interval = 2.0, k.timesSeconds = {0.5, 2.5};
        k.channelNames = {"Channel 1", "Channel 2"};
        cases.push_back(k);
    }
    {
        // OME appearing only as a word in the text, not as an element, must leave the file a plain
        // stack.
        ReadCase k = Case("text that is neither ImageJ nor OME makes a plain stack", Format(16), ImageJOrder(1, 2, 1));
        k.format.description = "Acquired with a microscope; OME is mentioned but not an element";
        k.z = 2;
        cases.push_back(k);
    }
    return cases;
}

class TiffReadCases : public testing::TestWithParam<ReadCase> {};

// Writes the case and reads only its info with stderr captured, so any message libtiff prints
// fails the test. Every layout and metadata field is then compared, and every voxel last. Channel
// names must always number c but are compared only when listed, and times only when timesSeconds
// is given.
TEST_P(TiffReadCases, LayoutMetadataAndVoxels) {
    const ReadCase& k = GetParam();
    ScratchFolder folder;
    const auto path = folder / "case.tif";
    WriteRawTiff(path, Pages(k.format, k.pages), k.mode);

    testing::internal::CaptureStderr();
    const XImageInfo info = XTiffReader::ReadInfo(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // The info must record the path in absolute form.
    EXPECT_EQ(info.itsPath, std::filesystem::absolute(path));
    EXPECT_EQ(info.itsFormat, k.kind);
    EXPECT_EQ(info.itsSizeX, k.format.width);
    EXPECT_EQ(info.itsSizeY, k.format.height);
    EXPECT_EQ(info.itsSizeZ, k.z);
    EXPECT_EQ(info.itsChannelCount, k.c);
    EXPECT_EQ(info.itsTimepointCount, k.t);
    EXPECT_EQ(info.itsComponentCount, k.components);
    EXPECT_EQ(info.itsVoxelType, k.type);
    EXPECT_EQ(info.itsCalibrated, k.calibrated);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(info.itsCalibration[axis], k.calibration[axis], 1e-6 * k.calibration[axis]) << axis;
    EXPECT_NEAR(info.itsFrameInterval, k.interval, 1e-9);
    ASSERT_EQ(info.itsChannelNames.size(), k.c);
    if (!k.channelNames.empty()) {
        EXPECT_EQ(info.itsChannelNames, k.channelNames);
    }
    ASSERT_EQ(info.itsTimes.size(), k.t);
    for (size_t t = 0; t < k.timesSeconds.size(); ++t)
        EXPECT_EQ(info.itsTimes[t].GetTicks(), std::llround(k.timesSeconds[t] * 1e6)) << t;
    if (k.components == 3) {
        EXPECT_EQ(info.itsComponentNames, (std::vector<XString>{"Red", "Green", "Blue"}));
    }
    EXPECT_TRUE(HoldsPattern(info, k.format));
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_':
// "plain 8-bit 2D" becomes plain_8_bit_2D.
INSTANTIATE_TEST_SUITE_P(Files, TiffReadCases, testing::ValuesIn(ReadCases()), [](const auto& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// A file the reader must refuse with kErrImageFile naming the path and saying why.
struct BadCase {
    std::string name;
    // Creates the damaged file at the given path; it may also write nothing at all.
    std::function<void(const std::filesystem::path&)> write;
    std::string why;  // part of the message
};

// Test listings name the case, not its bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

// A valid 16-bit ImageJ stack of 4 planes of 64 x 64, one strip each.
void WriteGoodStack(const std::filesystem::path& path, UInt16 compression = COMPRESSION_NONE) {
    // 4 planes of 64 x 64 at 2 bytes come to 32768 bytes, the figure the memory-limit test relies
    // on.
    RawPage f = Format(16);
    f.width = 64, f.height = 64, f.compression = compression;
    f.description = "ImageJ=1.54f\nimages=4\nslices=4\n";
    WriteRawTiff(path, Pages(f, ImageJOrder(1, 4, 1)));
}

void Truncate(const std::filesystem::path& path, double keep) {
    // Keeps the first fraction keep of the bytes, rounded down: 0.6 of 1000 bytes keeps 600, and
    // 0.0 empties the file.
    auto bytes = ReadBytes(path);
    bytes.resize(size_t(bytes.size() * keep));
    WriteBytes(path, bytes);
}

// A hand-made little-endian TIFF with one page claiming huge sizes and a tiny strip.
void WriteAbsurdHeader(const std::filesystem::path& path, UInt32 width, UInt32 height, UInt16 compression,
                       UInt32 stripBytes = 100) {
    // In a 300-byte buffer, 'II' and 42 form the little-endian header, whose directory starts at
    // byte 8. The entry count 8 and eight 12-byte entries of tag, type, count 1 and value follow
    // from byte 10, with a zero next-directory offset at 106. The strip starts at byte 200, so
    // only 100 bytes of it fit in the file, which matches the default stripBytes.
    std::vector<char> b(300, 0);
    auto put16 = [&](size_t at, UInt16 v) { std::memcpy(&b[at], &v, 2); };
    auto put32 = [&](size_t at, UInt32 v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'I', b[1] = 'I';
    put16(2, 42), put32(4, 8);
    // Standard TIFF tags in order: width, height, bits per sample, compression, photometric
    // interpretation, strip offset, rows per strip and strip byte count. Type 4 is LONG and type 3
    // is SHORT.
    const UInt16 entries[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {278, 4}, {279, 4}};
    const UInt32 values[] = {width, height, 16, compression, 1, 200, height, stripBytes};
    put16(8, 8);
    for (int i = 0; i < 8; ++i) {
        const size_t at = 10 + 12 * i;
        // Every value is written as 4 little-endian bytes, so a SHORT value lands in the first two
        // bytes of its field, where TIFF reads it.
        put16(at, entries[i][0]), put16(at + 2, entries[i][1]), put32(at + 4, 1), put32(at + 8, values[i]);
    }
    put32(10 + 12 * 8, 0);
    WriteBytes(path, b);
}

// An ImageJ file as ImageJ writes files beyond 4 GB: one directory before the
// data, then every plane (c fastest, then z, then t) one after another.
void WriteOneDirectoryImageJ(const std::filesystem::path& path, bool bigEndian, UInt32 c, UInt32 z, UInt32 t,
                             UInt32 planesStored, const std::string& description) {
    // Each plane is 8 x 6 16-bit voxels, 96 bytes. The directory's single strip covers only the
    // first plane, and the other planes follow it without directories of their own.
    const UInt32 width = 8, height = 6, planeBytes = width * height * 2;
    std::vector<char> b;
    auto put = [&](UInt64 value, int bytes) {
        // Emits the low bytes of value, most significant first for big-endian and least
        // significant first otherwise.
        for (int i = 0; i < bytes; ++i) b.push_back(char(value >> (8 * (bigEndian ? bytes - 1 - i : i))));
    };
    b.push_back(bigEndian ? 'M' : 'I'), b.push_back(bigEndian ? 'M' : 'I');
    put(42, 2), put(8, 4);
    // The description follows the 10-entry directory at 8 + 2 + 10 x 12 + 4 = 134. Data begins at
    // the first even offset after the description's NUL: a 5-character description ends at 140 and
    // its data starts at 140, while a 6-character one puts the data at 142.
    const UInt32 entries = 10, descriptionAt = 8 + 2 + entries * 12 + 4;
    const UInt32 dataAt = (descriptionAt + UInt32(description.size()) + 1 + 1) & ~1u;
    put(entries, 2);
    auto entry = [&](UInt16 tag, UInt16 type, UInt32 count, UInt32 value) {
        put(tag, 2), put(type, 2), put(count, 4);
        // A SHORT value fills the first two bytes of its 4-byte field, followed by two zero bytes,
        // which is right in either byte order.
        if (type == 3) put(value, 2), put(0, 2);
        else put(value, 4);
    };
    entry(256, 4, 1, width), entry(257, 4, 1, height), entry(258, 3, 1, 16), entry(259, 3, 1, 1);
    entry(262, 3, 1, 1), entry(270, 2, UInt32(description.size() + 1), descriptionAt), entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 1), entry(278, 4, 1, height), entry(279, 4, 1, planeBytes);
    put(0, 4);
    b.insert(b.end(), description.begin(), description.end());
    // Zero padding up to the data also supplies the description's terminating NUL.
    b.resize(dataAt, 0);
    UInt32 stored = 0;
    for (UInt32 ti = 0; ti < t; ++ti)
        for (UInt32 zi = 0; zi < z; ++zi)
            for (UInt32 ci = 0; ci < c && stored < planesStored; ++ci, ++stored)
                for (UInt32 y = 0; y < height; ++y)
                    for (UInt32 x = 0; x < width; ++x) put(UInt64(PatternValue(ti, ci, zi, y, x, 16)), 2);
    WriteBytes(path, b);
}

// For each byte order, 12 planes as declared must read with a nonzero contiguous offset and the
// right pattern. With 11 planes, ReadInfo must already refuse the file, and the message must say
// it holds only one page.
TEST(TiffReader, ReadsImageJFilesOfOneDirectoryWithThePlanesOneAfterAnother) {
    ScratchFolder folder;
    const std::string description = "ImageJ=1.54f\nimages=12\nchannels=2\nslices=3\nframes=2\nhyperstack=true\n";
    RawPage format = Format(16);
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        WriteOneDirectoryImageJ(folder / "big.tif", bigEndian, 2, 3, 2, 12, description);
        const XImageInfo info = XTiffReader::ReadInfo(folder / "big.tif");
        EXPECT_EQ(info.itsChannelCount, 2u);
        EXPECT_EQ(info.itsSizeZ, 3u);
        EXPECT_EQ(info.itsTimepointCount, 2u);
        EXPECT_NE(info.itsContiguousOffset, 0u);
        EXPECT_TRUE(HoldsPattern(info, format));

        // One plane short: refused before anything is read.
        WriteOneDirectoryImageJ(folder / "short.tif", bigEndian, 2, 3, 2, 11, description);
        try {
            XTiffReader::ReadInfo(folder / "short.tif");
            ADD_FAILURE() << "a file one plane short was accepted";
        } catch (const XException& e) {
            EXPECT_NE(e.GetText().find("but the file holds 1 pages"), std::string::npos) << e.GetText();
        }
    }
}

// Each case names a fragment its message must contain. An empty fragment matches any text, so the
// absurd-size cases check only the error number and the path.
std::vector<BadCase> BadCases() {
    return {
        {"missing file", [](const auto&) {}, "does not exist"},
        {"not a TIFF", [](const auto& p) { WriteBytes(p, std::vector<char>(100, 'x')); }, "not a readable TIFF"},
        {"empty file", [](const auto& p) { WriteBytes(p, {}); }, "not a readable TIFF"},
        {"truncated uncompressed data", [](const auto& p) { WriteGoodStack(p), Truncate(p, 0.6); }, "truncated"},
        {"strip reaching beyond the end of the file",
         [](const auto& p) { WriteAbsurdHeader(p, 64, 64, COMPRESSION_NONE, 64 * 64 * 2); },
         "truncated: page 1 lies beyond its end"},
        {"strip shorter than its pixels",
         [](const auto& p) { WriteAbsurdHeader(p, 64, 64, COMPRESSION_NONE, 50); }, "page 1"},
        {"truncated just after the header",
         [](const auto& p) { WriteGoodStack(p), Truncate(p, 0.0); WriteBytes(p, {'I', 'I', 42, 0, 8, 0, 0, 0}); },
         "not a readable TIFF"},
        {"ImageJ declares more planes than pages",
         [](const auto& p) {
             RawPage f = Format(8);
             // images=600 equals 100 x 3 x 2 declared planes, against the two pages written.
             f.description = "ImageJ=1.54f\nimages=600\nchannels=3\nslices=100\nframes=2\n";
             WriteRawTiff(p, Pages(f, ImageJOrder(1, 2, 1)));
         },
         "declares 100 x 3 x 2 planes but the file holds 2 pages"},
        {"ImageJ declares two planes on one page whose directory follows its data",
         [](const auto& p) {
             RawPage f = Format(16);
             // Two slices are declared, but Pages writes only one page.
             f.description = "ImageJ=1.54f\nimages=2\nslices=2\n";
             WriteRawTiff(p, Pages(f, ImageJOrder(1, 1, 1)));
         },
         "declares 2 x 1 x 1 planes but the file holds 1 pages"},
        {"ImageJ declares an absurd number of slices",
         [](const auto& p) {
             RawPage f = Format(8);
             // Both counts are the largest 64-bit unsigned value, so their product overflows 64
             // bits; the message must still report the single page.
             f.description = "ImageJ=1.54f\nslices=18446744073709551615\nframes=18446744073709551615\n";
             WriteRawTiff(p, Pages(f, ImageJOrder(1, 1, 1)));
         },
         "planes but the file holds 1 pages"},
        {"ImageJ stack whose pages differ in size",
         [](const auto& p) {
             RawPage f = Format(8);
             f.description = "ImageJ=1.54f\nimages=2\nslices=2\n";
             auto pages = Pages(f, ImageJOrder(1, 2, 1));
             // The second page becomes 9 pixels wide and is refilled so its data matches its new
             // width, leaving only the size different.
             pages[1].width = 9;
             FillPage(pages[1], 0, 0, 1);
             WriteRawTiff(p, pages);
         },
         "page 2 differs"},
        {"signed voxels", [](const auto& p) { WriteRawTiff(p, Pages(Format(16, SAMPLEFORMAT_INT), {{0, 0, 0}})); },
         "signed integer voxels"},
        {"64-bit floating point",
         [](const auto& p) {
             RawPage f = Format(64, SAMPLEFORMAT_IEEEFP);
             // FillPage is not used here; the 8 x 6 voxels of 8 bytes are set to zero directly.
             f.data.assign(8 * 6 * 8, 0);
             WriteRawTiff(p, {f});
         },
         "64-bit floating-point"},
        {"absurd width and height, uncompressed",
         [](const auto& p) { WriteAbsurdHeader(p, 1000000000, 1000000000, COMPRESSION_NONE); }, ""},
        {"absurd width and height, deflate",
         [](const auto& p) { WriteAbsurdHeader(p, 100000000, 1000000, COMPRESSION_ADOBE_DEFLATE); }, ""},
        {"OME sizes differ from the pages",
         [](const auto& p) {
             RawPage f = Format(16);
             // SizeX is 9 against pages 8 wide, and the message must give both sizes.
             f.description = "<OME><Image><Pixels SizeX=\"9\" SizeY=\"6\" DimensionOrder=\"XYZCT\"/></Image></OME>";
             WriteRawTiff(p, Pages(f, {{0, 0, 0}}));
         },
         "gives 9 x 6 pixels but the pages hold 8 x 6"},
        {"OME planes in another file",
         [](const auto& p) {
             RawPage f = Format(16);
             // The second plane's TiffData names another file through its UUID, so the file is
             // refused even though it holds two pages.
             f.description = "<OME><Image><Pixels SizeX=\"8\" SizeY=\"6\" SizeZ=\"2\" DimensionOrder=\"XYZCT\">"
                             "<TiffData IFD=\"0\" PlaneCount=\"1\"/><TiffData FirstZ=\"1\" IFD=\"0\" "
                             "PlaneCount=\"1\"><UUID FileName=\"other.ome.tif\">u</UUID></TiffData>"
                             "</Pixels></Image></OME>";
             WriteRawTiff(p, Pages(f, {{0, 0, 0}, {0, 0, 1}}));
         },
         "leaves planes in other files"},
        {"OME unknown dimension order",
         [](const auto& p) {
             RawPage f = Format(16);
             // Q is no dimension letter, so XYQCT names no known order.
             f.description = "<OME><Image><Pixels SizeX=\"8\" SizeY=\"6\" DimensionOrder=\"XYQCT\"/></Image></OME>";
             WriteRawTiff(p, Pages(f, {{0, 0, 0}}));
         },
         "unknown dimension order"},
    };
}

class TiffBadFiles : public testing::TestWithParam<BadCase> {};

// Constructs the stack and reads every volume. Accepting the file fails the test. A refusal must
// be an XException with kErrImageFile, with the absolute path and the case's fragment in its text,
// and nothing may be written to stderr.
TEST_P(TiffBadFiles, AreRefusedWithTheirPathAndReason) {
    const BadCase& k = GetParam();
    ScratchFolder folder;
    const auto path = folder / "bad.tif";
    k.write(path);
    testing::internal::CaptureStderr();
    try {
        XImageStack stack(path);
        // Some damage only shows when the voxels are read.
        for (UInt32 t = 1; t <= stack.GetInfo().itsTimepointCount; ++t)
            for (UInt32 c = 1; c <= stack.GetInfo().itsChannelCount; ++c) stack.GetVolume(t, c);
        // Ends the capture begun above before failing, so later tests see stderr again.
        testing::internal::GetCapturedStderr();
        ADD_FAILURE() << "the file was accepted";
    } catch (const XException& e) {
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "libtiff must not write to stderr";
        EXPECT_EQ(e.GetErrorNumber(), kErrImageFile);
        EXPECT_NE(e.GetText().find(std::filesystem::absolute(path).string()), std::string::npos) << e.GetText();
        EXPECT_NE(e.GetText().find(k.why), std::string::npos) << e.GetText();
    }
}

// Same naming as the read cases: every character that is not a letter or digit becomes '_'.
INSTANTIATE_TEST_SUITE_P(Files, TiffBadFiles, testing::ValuesIn(BadCases()), [](const auto& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(TiffReader, RefusesAVolumeBeyondTheMemoryLimitBeforeReadingIt) {
    ScratchFolder folder;
    WriteGoodStack(folder / "stack.tif");
    // The good stack needs 64 x 64 x 2 x 4 = 32768 bytes. One byte less must be refused by
    // ReadInfo, before any voxel is read.
    XTiffReader::SetMaxVolumeBytes(64 * 64 * 2 * 4 - 1);
    try {
        XTiffReader::ReadInfo(folder / "stack.tif");
        ADD_FAILURE() << "accepted";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrImageFile);
        EXPECT_NE(e.GetText().find("exceeds the limit"), std::string::npos) << e.GetText();
    }
    // A limit of exactly the volume's size is accepted, so the limit is inclusive.
    XTiffReader::SetMaxVolumeBytes(64 * 64 * 2 * 4);
    EXPECT_EQ(XTiffReader::ReadInfo(folder / "stack.tif").itsSizeZ, 4u);
    // Zero restores a default larger than this volume instead of allowing no memory, and leaves
    // the static limit at that default for later tests.
    XTiffReader::SetMaxVolumeBytes(0);
    EXPECT_GT(XTiffReader::GetMaxVolumeBytes(), UInt64(64 * 64 * 2 * 4));
}

// Damage anywhere in a file gives an exception or a readable image, never a crash.
TEST(TiffReader, SurvivesDamageAnywhereInTheFile) {
    // For each compression, 150 copies of a good stack get a few bytes overwritten. Each copy must
    // either read in full or be refused with kErrImageFile, with no output to stderr, and at least
    // one copy per compression must be refused.
    ScratchFolder folder;
    for (UInt16 compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
        WriteGoodStack(folder / "good.tif", compression);
        const auto good = ReadBytes(folder / "good.tif");
        UInt32 seed = 12345;
        // A fixed seed and a linear congruential step make every run damage the same bytes.
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        int refused = 0;
        for (int trial = 0; trial < 150; ++trial) {
            auto bytes = good;
            // Damage near the directories and tags (the file's ends) as often as in the pixels.
            const size_t span = trial % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 512);
            const bool atEnd = trial % 4 == 1;
            for (int k = 0; k < 1 + int(next() % 4); ++k) {
                size_t at = next() % span;
                if (atEnd) at = bytes.size() - 1 - at;
                // The low byte of the next random number replaces the old byte.
                bytes[at] = char(next());
            }
            WriteBytes(folder / "bad.tif", bytes);
            testing::internal::CaptureStderr();
            try {
                XImageStack stack(folder / "bad.tif");
                for (UInt32 t = 1; t <= stack.GetInfo().itsTimepointCount; ++t)
                    for (UInt32 c = 1; c <= stack.GetInfo().itsChannelCount; ++c) stack.GetVolume(t, c);
            } catch (const XException& e) {
                // Exceptions of other types are not caught here and would fail the test.
                EXPECT_EQ(e.GetErrorNumber(), kErrImageFile);
                ++refused;
            }
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        }
        EXPECT_GT(refused, 0) << "damage was never noticed";
    }
}
}  // namespace
