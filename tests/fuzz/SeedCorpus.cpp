// Writes the seed corpus of the fuzz targets: a few small valid inputs of
// every kind, made by the program's own writers (and by libtiff for TIFF
// layouts the program does not write).
//     lm_fuzz_seeds CORPUS_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tiffio.h>

#include "FuzzHost.h"
#include "X3DTrack.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XImageInfo.h"
#include "XImageSample.h"
#include "XMemoryStream.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XTiffWriter.h"
#include "XTrackMeasurementObject.h"

namespace fs = std::filesystem;

namespace {
// Creates the folder first, so each target's folder need not exist. A seed of the same name is
// overwritten.
void Save(const fs::path& dir, const std::string& name, const std::vector<UInt8>& bytes) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The box spans centre-r to centre+r+1, so it holds (2r+1)^3 voxels. The loops write exactly that
// many mask entries, x fastest, then y, then z, setting each voxel whose squared distance is at
// most r*r. Example: r = 1 gives 7 of 27 set.
X3DRegion Ball(SInt32 x, SInt32 y, SInt32 z, SInt32 r) {
    const X3DRect box(x - r, y - r, z - r, x + r + 1, y + r + 1, z + r + 1);
    std::vector<UInt8> mask(box.GetVolume());
    size_t i = 0;
    for (SInt32 k = -r; k <= r; ++k)
        for (SInt32 j = -r; j <= r; ++j)
            for (SInt32 m = -r; m <= r; ++m) mask[i++] = m * m + j * j + k * k <= r * r ? 1 : 0;
    return X3DRegion(box, mask.data());
}

// Four nodes and four lines: b has three lines, and c–d closes the loop b, c, d. The line is
// therefore not a tree.
X3DPolyLine Branched() {
    X3DPolyLine line;
    const UInt32 a = line.AddNode({0, 0, 0}), b = line.AddNode({4, 0, 0}), c = line.AddNode({4, 3, 1});
    const UInt32 d = line.AddNode({8, 1, 2});
    line.AddLine(a, b), line.AddLine(b, c), line.AddLine(b, d), line.AddLine(c, d);
    line.SetColour(XARGB32Colour::FromARGB32(0xFF20A040));
    return line;
}

// The timepoints come unsorted and 5 appears twice, so the written track carries both cases. The
// calibrated x is t*1.5, e.g. 7.5 for t = 5.
X3DTrack Track() {
    X3DTrack track;
    for (UInt32 t : {5u, 3u, 7u, 5u}) track.AddNodeInTimeOrder({SInt32(t), 2, 1}, t, X3DPointF(t * 1.5f, 2.25f, 1));
    return track;
}

// Gives each region the values a table reads: its voxel count, a channel value of 12.5*id under
// "DAPI" (12.5 for id 1) and its own id as tracking ID.
XRegionMeasurementObject RegionObject(SInt32 id, const X3DRegion& region) {
    XRegionMeasurementObject object(id, XString("Region ") + XString(std::to_string(id)), region);
    object.SetValue(region.GetVolume(), "Voxel Count", kEmptyString);
    object.SetValue(12.5 * id, "Mean", "DAPI");
    object.SetValue(id, "Tracking ID", kEmptyString);
    return object;
}

// IDs 1 to 4: a masked ball, a solid 3×2×1 box, a branched line and a track. Every kind of stored
// measurement object gets a seed.
std::vector<std::unique_ptr<XMeasurementObject>> Objects() {
    std::vector<std::unique_ptr<XMeasurementObject>> objects;
    objects.push_back(std::make_unique<XRegionMeasurementObject>(RegionObject(1, Ball(5, 5, 2, 2))));
    objects.push_back(std::make_unique<XRegionMeasurementObject>(RegionObject(2, X3DRegion(X3DRect(0, 0, 0, 3, 2, 1)))));
    auto line = std::make_unique<XPolyLineMeasurementObject>(3, "Line 1", Branched());
    line->SetValue(9.5, "Length", kEmptyString);
    objects.push_back(std::move(line));
    auto track = std::make_unique<XTrackMeasurementObject>(4, "Track 1", Track());
    track->SetValue(2.5, "Velocity vox.", kEmptyString);
    track->SetValue(0.75, "Calibrated Velocity", kEmptyString);
    objects.push_back(std::move(track));
    return objects;
}

// Adds a column that no row fills, one row per object, and a next-ID counter of 5, one past the
// last object's ID.
std::unique_ptr<XDataMeasurementSession> Session() {
    auto session = std::make_unique<XDataMeasurementSession>("Nuclei \xB5");
    session->FindOrAddColumn("Surface Area (Cal.)", kEmptyString);
    for (const auto& object : Objects()) session->AddRow(*object);
    session->SetCounter(XDataMeasurementSession::kNextObjectID, 5);
    return session;
}

// The leading byte is the object target's first byte: even reads with the class's reader, odd with
// its constructing reader.
std::vector<UInt8> Whole(const XStorable& object, UInt8 mode) {
    XMemoryStream out;
    out.Write8(mode);
    out.WriteObject(object, 0);
    return out.TakeBuffer();
}

// Every object is saved once per reader, as object-1 to object-8.
void ObjectSeeds(const fs::path& dir) {
    int n = 0;
    for (const auto& object : Objects()) {
        Save(dir, "object-" + std::to_string(++n), Whole(*object, 0));
        Save(dir, "object-" + std::to_string(++n), Whole(*object, 1));
    }
    Save(dir, "session", Whole(*Session(), 0));
    Save(dir, "track", Whole(Track(), 0));
    Save(dir, "folder", Whole(XDataFolder("Measurement Sessions"), 0));
    Save(dir, "float", Whole(XDataFloat("x", 0.25), 0));
    // Two channels and two timepoints, with as many names and times as the counts.
    XImageInfo info;
    info.itsPath = "/data/cells.tif";
    info.itsSizeX = 64, info.itsSizeY = 48, info.itsSizeZ = 5;
    info.itsChannelCount = 2, info.itsTimepointCount = 2;
    info.itsChannelNames = {"DAPI", "GFP"};
    info.itsTimes = {XTime(0), XTime(30000000)};
    XImageSample image("cells");
    image.SetFromInfo(info);
    image.SetCalibration(0.2, 0.2, 0.5);
    Save(dir, "image", Whole(image, 0));
}

// The session target reads ReadStream2 directly, with no mode byte, so these seeds skip Whole. The
// empty session covers a read with no rows.
void SessionSeeds(const fs::path& dir) {
    XMemoryStream full;
    Session()->WriteStream2(full, 0);
    Save(dir, "session", full.TakeBuffer());
    XMemoryStream empty;
    XDataMeasurementSession().WriteStream2(empty, 0);
    Save(dir, "empty", empty.TakeBuffer());
}

// An empty region, a plain box, two balls and the union of two overlapping balls, saved as
// region-1 to region-5.
void RegionSeeds(const fs::path& dir) {
    const X3DRegion regions[] = {X3DRegion(), X3DRegion(X3DRect(1, 2, 3, 4, 6, 8)), Ball(0, 0, 0, 1), Ball(10, -3, 4, 3),
                                 Ball(0, 0, 0, 2).Union(Ball(3, 1, 0, 2))};
    int n = 0;
    for (const X3DRegion& region : regions) {
        XMemoryStream out;
        region.WriteStream2(out, 0);
        Save(dir, "region-" + std::to_string(++n), out.TakeBuffer());
    }
}

std::vector<UInt8> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

// A TIFF written page by page with libtiff: tiles or strips, any description.
void WriteRaw(const fs::path& path, UInt16 bits, UInt16 samples, UInt32 tile, const char* description, int pages) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    FuzzCheck(tiff != nullptr, "cannot write a seed file");
    // Every page is 8×6, so with 16 tiles one tile covers it and with strips of two rows there are
    // three strips.
    const UInt32 width = 8, height = 6;
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (description && page == 0) TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description);
        // Bytes are width*height*samples*bits/8, e.g. 8*6*3*8/8 = 144 for RGB. The fill i*7+page
        // makes pages differ.
        std::vector<UInt8> data(size_t(width) * height * samples * bits / 8);
        for (size_t i = 0; i < data.size(); ++i) data[i] = UInt8(i * 7 + page);
        // A tiled page is written with zeroed tiles, not with data.
        if (tile) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
            std::vector<UInt8> buffer(TIFFTileSize(tiff), 0);
            for (UInt32 t = 0; t < TIFFNumberOfTiles(tiff); ++t)
                TIFFWriteEncodedTile(tiff, t, buffer.data(), tmsize_t(buffer.size()));
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
            // The row length is the page bytes over the height, e.g. 144/6 = 24 for RGB, so strip
            // s starts 2*24*s bytes in.
            const size_t row = data.size() / height;
            for (UInt32 s = 0; s < height / 2; ++s)
                TIFFWriteEncodedStrip(tiff, s, data.data() + s * 2 * row, tmsize_t(2 * row));
        }
        // Closes the page; the next pass sets every field again for the new one.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

// Each writer reuses one scratch file, and keep copies its bytes out right after each write, as
// tiff-1, tiff-2 and so on.
void TiffSeeds(const fs::path& dir) {
    const fs::path scratch = fs::temp_directory_path() / ("lm-seeds-" + std::to_string(getpid()) + ".tif");
    int n = 0;
    auto keep = [&] { Save(dir, "tiff-" + std::to_string(++n), ReadBytes(scratch)); };

    const X3DRect box(0, 0, 0, 6, 5, 3);
    // Three hyperstacks of 2 timepoints × 2 channels, each with its own voxel type and
    // compression. One voxel is set to 10+t+c, so the four volumes differ.
    for (auto [type, compression] : {std::pair{XVoxelType::kUInt8, XTiffCompression::kNone},
                                     std::pair{XVoxelType::kUInt16, XTiffCompression::kLZW},
                                     std::pair{XVoxelType::kFloat32, XTiffCompression::kDeflate}}) {
        // `owned` keeps the volumes alive while `volumes` holds plain pointers grouped by
        // timepoint.
        std::vector<std::unique_ptr<XVolume>> owned;
        std::vector<std::vector<const XVolume*>> volumes(2);
        for (UInt32 t = 0; t < 2; ++t)
            for (UInt32 c = 0; c < 2; ++c) {
                owned.push_back(XVolume::MakeOwned(box, type));
                owned.back()->SetValue(1, 2, 1, 10.0 + t + c);
                volumes[t].push_back(owned.back().get());
            }
        XTiffWriter::Options options;
        options.itsChannelNames = {"DAPI", "GFP"};
        options.itsCalibration[0] = options.itsCalibration[1] = 0.25, options.itsCalibration[2] = 1.5;
        options.itsFrameInterval = 30;
        options.itsCompression = compression;
        XTiffWriter::WriteHyperstack(scratch, volumes, options);
        keep();
    }
    // A three-page 8-bit strip stack, then one tiled RGB page, then four 16-bit pages. The
    // description's PlaneCount of 4 matches SizeZ*SizeC*SizeT = 1*2*2.
    WriteRaw(scratch, 8, 1, 0, nullptr, 3), keep();
    WriteRaw(scratch, 8, 3, 16, nullptr, 1), keep();
    WriteRaw(scratch, 16, 1, 0,
             "<OME xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\"><Image ID=\"Image:0\">"
             "<Pixels DimensionOrder=\"XYZCT\" SizeX=\"8\" SizeY=\"6\" SizeZ=\"1\" SizeC=\"2\" SizeT=\"2\" "
             "Type=\"uint16\" PhysicalSizeX=\"0.2\" PhysicalSizeXUnit=\"\xC2\xB5m\" TimeIncrement=\"2\">"
             "<Channel ID=\"Channel:0:0\" Name=\"DAPI\"/><Channel ID=\"Channel:0:1\" Name=\"GFP\"/>"
             "<TiffData IFD=\"0\" PlaneCount=\"4\"/></Pixels></Image></OME>",
             4),
        keep();
    fs::remove(scratch);
}
}  // namespace

// Exactly one folder must be given. Each subfolder is named after the target that reads it, and
// the host is up before any writer runs.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lm_fuzz_seeds CORPUS_FOLDER\n");
        return 2;
    }
    StartFuzzHost();
    const fs::path corpus = argv[1];
    ObjectSeeds(corpus / "ObjectStream");
    SessionSeeds(corpus / "SessionStream");
    RegionSeeds(corpus / "RegionStream");
    TiffSeeds(corpus / "TiffReader");
    return 0;
}
