#pragma once
// Helpers of the imaging tests: a scratch folder, TIFF files written page by
// page with libtiff (for layouts and damage the program's own writer never
// produces), and volumes filled with a known pattern.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

#include "XVolume.h"

// A folder removed with everything in it when the test ends.
class ScratchFolder {
public:
    ScratchFolder() {
        static int ourCount = 0;
        itsPath = std::filesystem::temp_directory_path() /
                  ("lm-imaging-" + std::to_string(getpid()) + "-" + std::to_string(++ourCount));
        std::filesystem::create_directories(itsPath);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(itsPath, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return itsPath / name; }
    const std::filesystem::path& Path() const { return itsPath; }

private:
    std::filesystem::path itsPath;
};

// A value for every voxel of every plane, distinct enough to catch planes,
// rows or bytes out of place; fits 8 bits when `bits` is 8.
inline double PatternValue(UInt32 t, UInt32 c, UInt32 z, UInt32 y, UInt32 x, UInt32 bits, UInt32 k = 0) {
    const UInt32 v = 1 + x + 3 * y + 17 * z + 41 * c + 59 * t + 97 * k;
    if (bits == 8) return v % 251;
    if (bits == 16) return (v * 131) % 65521;
    return double(v) * 1000.5;  // 32-bit: exact in float and uint32 when whole; halves for floats
}

// One page to write with libtiff.
struct RawPage {
    UInt32 width = 8, height = 6;
    UInt16 bits = 16, sampleFormat = SAMPLEFORMAT_UINT, samples = 1;
    UInt16 photometric = PHOTOMETRIC_MINISBLACK;
    UInt16 compression = COMPRESSION_NONE;
    UInt32 rowsPerStrip = 0;  // 0: one strip
    UInt32 tileSize = 0;      // 0: strips
    std::string description;  // written when not empty
    float xResolution = 0, yResolution = 0;
    UInt16 resolutionUnit = 0;  // 0: not written
    std::vector<UInt8> data;    // rows of width * samples voxels
};

// Fills a page's data with PatternValue(t, c, z, ...) for its voxels.
inline void FillPage(RawPage& page, UInt32 t, UInt32 c, UInt32 z) {
    const size_t bytes = page.bits / 8;
    page.data.assign(size_t(page.width) * page.height * page.samples * bytes, 0);
    UInt8* p = page.data.data();
    for (UInt32 y = 0; y < page.height; ++y)
        for (UInt32 x = 0; x < page.width; ++x)
            for (UInt32 k = 0; k < page.samples; ++k, p += bytes) {
                const double v = PatternValue(t, c, z, y, x, page.bits, k);
                if (page.bits == 8) *p = UInt8(v);
                else if (page.bits == 16) { UInt16 w = UInt16(v); std::memcpy(p, &w, 2); }
                else if (page.sampleFormat == SAMPLEFORMAT_IEEEFP) { float f = float(v); std::memcpy(p, &f, 4); }
                else { UInt32 w = UInt32(v); std::memcpy(p, &w, 4); }
            }
}

// Writes pages with libtiff; mode "w" (little-endian), "wb" (big-endian), "w8" (BigTIFF).
inline void WriteRawTiff(const std::filesystem::path& path, const std::vector<RawPage>& pages,
                         const char* mode = "w") {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), mode);
    ASSERT_NE(tiff, nullptr);
    for (const RawPage& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, page.sampleFormat);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        if (page.samples > 1 && page.photometric != PHOTOMETRIC_RGB) {
            std::vector<UInt16> extra(page.samples - 1, EXTRASAMPLE_UNSPECIFIED);
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, UInt16(extra.size()), extra.data());
        }
        if (!page.description.empty()) TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, page.description.c_str());
        if (page.xResolution > 0) TIFFSetField(tiff, TIFFTAG_XRESOLUTION, double(page.xResolution));
        if (page.yResolution > 0) TIFFSetField(tiff, TIFFTAG_YRESOLUTION, double(page.yResolution));
        if (page.resolutionUnit) TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.resolutionUnit);
        const size_t rowBytes = size_t(page.width) * page.samples * (page.bits / 8);
        if (page.tileSize) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, page.tileSize);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, page.tileSize);
            std::vector<UInt8> tile(TIFFTileSize(tiff));
            const size_t voxel = rowBytes / page.width;
            for (UInt32 ty = 0; ty < page.height; ty += page.tileSize)
                for (UInt32 tx = 0; tx < page.width; tx += page.tileSize) {
                    std::fill(tile.begin(), tile.end(), 0xAB);  // padding must never reach the image
                    for (UInt32 r = 0; r < page.tileSize && ty + r < page.height; ++r)
                        std::memcpy(tile.data() + r * page.tileSize * voxel,
                                    page.data.data() + (ty + r) * rowBytes + tx * voxel,
                                    std::min<size_t>(page.tileSize, page.width - tx) * voxel);
                    TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, tx, ty, 0, 0), tile.data(), tmsize_t(tile.size()));
                }
        } else {
            const UInt32 rows = page.rowsPerStrip ? page.rowsPerStrip : page.height;
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
            for (UInt32 row = 0, strip = 0; row < page.height; row += rows, ++strip)
                TIFFWriteEncodedStrip(tiff, strip, const_cast<UInt8*>(page.data.data()) + row * rowBytes,
                                      tmsize_t(std::min(rows, page.height - row) * rowBytes));
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

// A volume filled with PatternValue(t, c, z, y, x).
inline std::unique_ptr<XVolume> MakePatternVolume(const X3DRect& box, XVoxelType type, UInt32 t, UInt32 c) {
    auto volume = XVolume::MakeOwned(box, type);
    const UInt32 bits = UInt32(GetVoxelTypeSize(type) * 8);
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x)
                volume->SetValue(x, y, z, PatternValue(t, c, UInt32(z - box.itsFront), UInt32(y - box.itsTop),
                                                       UInt32(x - box.itsLeft), bits));
    return volume;
}

// Reads a whole file's bytes, and writes bytes back.
inline std::vector<char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
inline void WriteBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
