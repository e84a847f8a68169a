/*
 * ReadInfo scans every directory into PageRecords (voxel format and where the strips or tiles lie)
 * and reads the first page's description, resolution and ImageJ labels. It then picks one layout:
 * ImageJ description, OME description with pixels, or a plain stack. The layout fills the sizes,
 * the map from (t, c, z) planes to pages, calibration, times and channel names. The pages used are
 * then checked, the volume is held to a byte limit, names and times are completed, and each page's
 * directory offset is recorded. ReadVolume reopens the file and decodes each plane from its
 * recorded directory, or, for a one-directory ImageJ file, reads raw plane bytes with stdio and
 * swaps their byte order.
 */
#include "XTiffReader.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

#include "XException.h"
#include "XImageJDescription.h"
#include "XOmeDescription.h"
#include "XPhysicalUnits.h"
#include "XTextCodec.h"
#include "XTiffHandle.h"

namespace {
// More pages than this is taken for a damaged directory chain.
constexpr size_t kMaxPages = size_t(1) << 24;
// A compressed page may not claim more than this many times its stored bytes.
constexpr UInt64 kMaxCompressionRatio = UInt64(1) << 17;
// The largest tile buffer a file may ask for.
constexpr UInt64 kMaxTileBytes = UInt64(1) << 30;

// Zero means no limit was set, and GetMaxVolumeBytes falls back to physical memory.
std::atomic<UInt64> ourMaxVolumeBytes{0};

// What a page holds, as far as reading its voxels needs it.
struct PageFormat {
    UInt32 width = 0, height = 0;
    UInt16 bits = 0, sampleFormat = 0, samples = 0, planar = 0, compression = 0, photometric = 0;
    bool tiled = false;

    // Planar configuration, compression, photometric and tiling are left out, so pages of one
    // stack may differ in those.
    bool SameVoxels(const PageFormat& other) const {
        return width == other.width && height == other.height && bits == other.bits &&
               sampleFormat == other.sampleFormat && samples == other.samples;
    }
};

struct PageRecord {
    UInt64 offset = 0;
    PageFormat format;
    UInt64 storedBytes = 0;   // the bytes its strips or tiles occupy in the file
    bool withinFile = true;   // every strip or tile lies inside the file
    bool complete = true;     // uncompressed strips or tiles hold all their bytes
    bool contiguous = true;   // each strip or tile starts where the one before ends
    UInt64 firstOffset = 0;   // where the first strip or tile starts
};

// What the first page says beyond its voxels.
struct FirstPageMetadata {
    std::string description;
    float xResolution = 0, yResolution = 0;
    UInt16 resolutionUnit = 0;  // 0 when the file does not give one
    std::vector<std::string> labels;
};

// Width and height stay 0 when absent, which VoxelTypeOf rejects. A missing photometric tag is
// taken as min-is-black.
PageFormat ReadPageFormat(TIFF* tiff) {
    PageFormat f;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &f.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &f.compression);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &f.photometric)) f.photometric = PHOTOMETRIC_MINISBLACK;
    f.tiled = TIFFIsTiled(tiff) != 0;
    return f;
}

// Where the page's strips or tiles lie, checked against the file size.
void CheckStorage(TIFF* tiff, UInt64 fileSize, PageRecord& page) {
    const PageFormat& f = page.format;
    const bool uncompressed = f.compression == COMPRESSION_NONE;
    const UInt32 count = f.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    UInt32 rowsPerStrip = f.height;
    if (!f.tiled) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // A missing or oversized rows-per-strip count means one strip for the whole page.
        if (rowsPerStrip == 0 || rowsPerStrip > f.height) rowsPerStrip = f.height;
    }
    const UInt64 scanline = TIFFScanlineSize64(tiff);
    const UInt64 tileBytes = f.tiled ? TIFFTileSize64(tiff) : 0;
    // Strips per plane of rows. For example, height 10 with 4 rows per strip gives 3.
    const UInt32 stripsPerPlane = rowsPerStrip ? (f.height + rowsPerStrip - 1) / rowsPerStrip : 0;
    UInt64 end = 0;
    for (UInt32 s = 0; s < count; ++s) {
        const UInt64 offset = TIFFGetStrileOffset(tiff, s), bytes = TIFFGetStrileByteCount(tiff, s);
        // Comparing bytes with fileSize - offset, after offset <= fileSize, keeps the test from
        // overflowing.
        if (offset > fileSize || bytes > fileSize - offset) page.withinFile = false;
        if (s == 0) page.firstOffset = offset;
        else if (offset != end) page.contiguous = false;
        end = offset + bytes;
        page.storedBytes += bytes;
        // A compressed strip's byte count says nothing about its pixel count, so only uncompressed
        // strips and tiles are checked for completeness.
        if (!uncompressed) continue;
        UInt64 expected = tileBytes;
        if (!f.tiled) {
            // The last strip of a plane may be shorter. With height 10 and 4 rows per strip, strip
            // 2 starts at row 8 and needs 2 scanlines.
            const UInt64 firstRow = UInt64(stripsPerPlane ? s % stripsPerPlane : 0) * rowsPerStrip;
            expected = firstRow < f.height ? std::min<UInt64>(rowsPerStrip, f.height - firstRow) * scanline : 0;
        }
        if (bytes < expected) page.complete = false;
    }
}

XString PathText(const std::filesystem::path& path) { return XString::FromUTF8(path.string()); }

[[noreturn]] void Fail(const std::filesystem::path& path, const XString& why) {
    throw XException(kErrImageFile, PathText(path) + ": " + why);
}

// Only unsigned 8-, 16- and 32-bit and 32-bit floating-point voxels pass. An untyped (VOID) sample
// format is read as unsigned.
XVoxelType VoxelTypeOf(const std::filesystem::path& path, const PageFormat& f) {
    if (f.width == 0 || f.height == 0) Fail(path, "the image has no pixels");
    // Sizes must fit signed 32-bit coordinates.
    if (f.width > UInt32(INT32_MAX) || f.height > UInt32(INT32_MAX))
        Fail(path, XString(fmt::format("an image of {} x {} pixels is too large", f.width, f.height)));
    if (f.samples == 0 || f.samples > 16)
        Fail(path, XString(fmt::format("{} samples per pixel are not supported", f.samples)));
    if (f.samples > 1 && f.planar == PLANARCONFIG_SEPARATE)
        Fail(path, "components stored in separate planes are not supported");
    if (f.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        if (f.bits == 32) return XVoxelType::kFloat32;
        Fail(path, XString(fmt::format("{}-bit floating-point voxels are not supported", f.bits)));
    }
    if (f.sampleFormat == SAMPLEFORMAT_INT) Fail(path, "signed integer voxels are not supported");
    if (f.sampleFormat != SAMPLEFORMAT_UINT && f.sampleFormat != SAMPLEFORMAT_VOID)
        Fail(path, "complex voxels are not supported");
    switch (f.bits) {
    case 8: return XVoxelType::kUInt8;
    case 16: return XVoxelType::kUInt16;
    case 32: return XVoxelType::kUInt32;
    default: Fail(path, XString(fmt::format("{}-bit voxels are not supported", f.bits)));
    }
}

// UTF-16 text (either byte order) as UTF-8.
std::string Utf16ToUtf8(const UInt8* data, size_t bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](size_t i) -> UInt32 {
        return bigEndian ? (UInt32(data[2 * i]) << 8) | data[2 * i + 1] : (UInt32(data[2 * i + 1]) << 8) | data[2 * i];
    };
    const size_t units = bytes / 2;
    for (size_t i = 0; i < units; ++i) {
        UInt32 cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(++i) - 0xDC00);
        XTextCodec::AppendUTF8(out, cp);  // a lone surrogate becomes U+FFFD
    }
    return out;
}

// The slice labels of ImageJ's metadata block (one per page), or none.
std::vector<std::string> ReadImageJLabels(TIFF* tiff) {
    UInt32 countCount = 0, dataCount = 0;
    UInt32* counts = nullptr;
    UInt8* data = nullptr;
    if (!TIFFGetField(tiff, XTiffHandle::kImageJMetadataByteCounts, &countCount, &counts) ||
        !TIFFGetField(tiff, XTiffHandle::kImageJMetadata, &dataCount, &data) || !counts || !data || countCount < 1 ||
        dataCount < 4)
        return {};
    // The mark's byte order gives the order of every word and of the UTF-16 labels.
    const bool bigEndian = std::memcmp(data, "IJIJ", 4) == 0;
    if (!bigEndian && std::memcmp(data, "JIJI", 4) != 0) return {};
    auto word = [&](size_t at) -> UInt32 {
        const UInt8* p = data + at;
        return bigEndian ? (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]
                         : (UInt32(p[3]) << 24) | (UInt32(p[2]) << 16) | (UInt32(p[1]) << 8) | p[0];
    };
    const UInt32 headerBytes = counts[0];
    if (headerBytes < 4 || headerBytes > dataCount || (headerBytes - 4) % 8 != 0) return {};
    constexpr UInt32 kLabels = 0x6C61626C;  // "labl"
    std::vector<std::string> labels;
    size_t block = 1, at = headerBytes;
    for (size_t entry = 4; entry + 8 <= headerBytes; entry += 8) {
        const UInt32 type = word(entry), blocks = word(entry + 4);
        for (UInt32 i = 0; i < blocks; ++i, ++block) {
            // `at` never passes dataCount, so the subtraction cannot wrap. A count that overruns
            // ends the walk with the labels found so far.
            if (block >= countCount || counts[block] > dataCount - at) return labels;
            if (type == kLabels) labels.push_back(Utf16ToUtf8(data + at, counts[block], bigEndian));
            at += counts[block];
        }
    }
    return labels;
}

FirstPageMetadata ReadFirstPageMetadata(TIFF* tiff) {
    FirstPageMetadata m;
    char* description = nullptr;
    // Resolution fields left at 0 when absent are rejected later by PixelSize.
    if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description) && description) m.description = description;
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &m.xResolution);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &m.yResolution);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &m.resolutionUnit);
    m.labels = ReadImageJLabels(tiff);
    return m;
}

// Every page of the directory chain, in order.
std::vector<PageRecord> ScanPages(XTiffHandle& file, UInt64 fileSize, XString& chainError) {
    TIFF* tiff = file.Get();
    std::vector<PageRecord> pages;
    do {
        if (pages.size() >= kMaxPages) file.Fail(XString(fmt::format("the file holds more than {} pages", kMaxPages)));
        PageRecord page;
        // Kept so ReadVolume can jump back to this directory with TIFFSetSubDirectory.
        page.offset = TIFFCurrentDirOffset(tiff);
        page.format = ReadPageFormat(tiff);
        CheckStorage(tiff, fileSize, page);
        pages.push_back(page);
    } while (TIFFReadDirectory(tiff));
    // A chain that breaks off is reported only if the planes need the pages it lost.
    if (file.HasErrors())
        chainError = XString(fmt::format("the file is truncated or damaged: its page list breaks off after page {}",
                                         pages.size()));
    file.ClearErrors();
    return pages;
}

// Micrometres per pixel from a resolution (pixels per unit) and micrometres per unit.
std::optional<double> PixelSize(float resolution, std::optional<double> micrometresPerUnit) {
    if (!micrometresPerUnit || !(resolution > 0) || !std::isfinite(resolution)) return std::nullopt;
    const double size = *micrometresPerUnit / resolution;
    return std::isfinite(size) && size > 0 ? std::optional<double>(size) : std::nullopt;
}

// Resolution units other than centimetre and inch (including none) give no physical size.
std::optional<double> UnitOfResolution(UInt16 resolutionUnit) {
    if (resolutionUnit == RESUNIT_CENTIMETER) return 1e4;
    if (resolutionUnit == RESUNIT_INCH) return 25400.0;
    return std::nullopt;
}

// If x gives no size, nothing is calibrated even when y would. A missing y takes x.
void SetPixelSize(XImageInfo& info, const FirstPageMetadata& m, std::optional<double> micrometresPerUnit) {
    auto x = PixelSize(m.xResolution, micrometresPerUnit);
    if (!x) return;
    auto y = PixelSize(m.yResolution, micrometresPerUnit);
    info.itsCalibration[0] = *x;
    info.itsCalibration[1] = y.value_or(*x);
    info.itsCalibrated = true;
}

// Seconds of a timepoint kept as XTime ticks; false when out of range.
bool IsUsableSeconds(double seconds) { return std::isfinite(seconds) && std::fabs(seconds) < 1e12; }

// Timepoint t is at t * interval seconds. For example, an interval of 0.5 gives 0, 0.5 and 1.0 s.
void SetEvenTimes(XImageInfo& info, double interval) {
    info.itsTimes.clear();
    for (UInt32 t = 0; t < info.itsTimepointCount; ++t)
        info.itsTimes.emplace_back(std::llround(interval * t * double(XTime::kOneSecond)));
}

// Plane counts of a layout, checked against what the file can hold (its
// pages, or `limit` planes) before anything is sized by them.
void CheckPlaneCounts(const std::filesystem::path& path, UInt64 z, UInt64 c, UInt64 t, size_t pages,
                      UInt64 limit = 0) {
    // limit is at most kMaxPages here, since ScanPages stops at that many pages and
    // ContiguousPlaneLimit is clamped to it. Each product is tested after its factors are bounded,
    // so none overflows 64 bits.
    limit = std::max<UInt64>(limit, pages);
    if (z == 0 || c == 0 || t == 0) Fail(path, "the description declares no planes");
    if (z > limit || c > limit || t > limit || z * c > limit || z * c * t > limit)
        Fail(path, XString(fmt::format("the description declares {} x {} x {} planes but the file holds {} pages", z,
                                       c, t, pages)));
}

// How many planes could follow the first page's data, one after another, in an
// ImageJ file laid out as ImageJ writes large files: one directory, before
// uncompressed data; 0 when the file is not laid out that way.
UInt64 ContiguousPlaneLimit(const XImageInfo& info, const std::vector<PageRecord>& pages, UInt64 fileSize) {
    const PageRecord& first = pages.front();
    const PageFormat& f = first.format;
    const UInt64 planeBytes = info.GetPlaneBytes();
    if (pages.size() != 1 || first.offset >= first.firstOffset || f.compression != COMPRESSION_NONE || f.tiled ||
        !first.contiguous || !first.withinFile || !first.complete || planeBytes == 0 || first.firstOffset > fileSize)
        return 0;
    return std::min<UInt64>(kMaxPages, (fileSize - first.firstOffset) / planeBytes);
}

void LayOutImageJ(XImageInfo& info, const FirstPageMetadata& m, const std::vector<PageRecord>& pages,
                  UInt64 fileSize) {
    const XImageJDescription d = XImageJDescription::Parse(m.description);
    UInt64 c = d.itsChannels.value_or(1), z = d.itsSlices.value_or(1), t = d.itsFrames.value_or(1);
    // A description giving only an image count is taken as a stack of that many slices.
    if (!d.itsChannels && !d.itsSlices && !d.itsFrames && d.itsImages) z = *d.itsImages;
    // The planes may follow one another only when the description counts them all.
    const bool counted = d.itsImages && z <= kMaxPages && c <= kMaxPages && t <= kMaxPages && z * c <= kMaxPages &&
                         *d.itsImages == z * c * t;
    const UInt64 contiguousLimit = counted ? ContiguousPlaneLimit(info, pages, fileSize) : 0;
    CheckPlaneCounts(info.itsPath, z, c, t, pages.size(), contiguousLimit);
    // Set only when there are more planes than pages. The planes are then read as raw bytes from
    // this offset, and the layout check above has already held their count to what fits in the
    // file.
    if (z * c * t > pages.size()) info.itsContiguousOffset = pages.front().firstOffset;
    info.itsSizeZ = UInt32(z), info.itsChannelCount = UInt32(c), info.itsTimepointCount = UInt32(t);
    info.itsPlanePages.resize(z * c * t);
    // ImageJ stores channel fastest, then slice, then frame. For example, with c = 2 and z = 3,
    // the plane t0, c1, z2 is page (0 * 3 + 2) * 2 + 1 = 5.
    for (UInt32 ti = 0; ti < t; ++ti)
        for (UInt32 ci = 0; ci < c; ++ci)
            for (UInt32 zi = 0; zi < z; ++zi)
                info.itsPlanePages[(size_t(ti) * c + ci) * z + zi] = UInt32((UInt64(ti) * z + zi) * c + ci);

    // A unit named in the description alone decides; otherwise the TIFF resolution unit is used.
    const std::optional<double> unit =
        d.itsUnit.empty() ? UnitOfResolution(m.resolutionUnit) : XPhysicalUnits::MicrometresPer(d.itsUnit);
    SetPixelSize(info, m, unit);
    // ImageJ keeps a negative spacing for stacks taken top down.
    if (unit) info.itsCalibration[2] = *unit * (d.itsSpacing && *d.itsSpacing != 0 ? std::fabs(*d.itsSpacing) : 1.0);

    // Seconds is the default time unit. The interval is kept only when the whole span of t frames
    // is usable.
    const auto secondsPerUnit = XPhysicalUnits::SecondsPer(d.itsTimeUnit.empty() ? "sec" : d.itsTimeUnit);
    if (d.itsFrameInterval && secondsPerUnit && *d.itsFrameInterval > 0 &&
        IsUsableSeconds(*d.itsFrameInterval * *secondsPerUnit * double(t)))
        info.itsFrameInterval = *d.itsFrameInterval * *secondsPerUnit;

    // ImageJ keeps no channel names; slice labels of the first planes serve when they are given.
    for (UInt32 ci = 0; ci < c; ++ci) {
        // Channel ci's first plane (t = 0, z = 0) sits at index ci * z. Names are kept only if
        // every channel has a nonempty label there; the first gap ends the search and the clear
        // below drops any partial list.
        const UInt32 page = info.itsPlanePages[size_t(ci) * z];
        if (page < m.labels.size() && !m.labels[page].empty())
            info.itsChannelNames.push_back(XString::FromUTF8(m.labels[page]));
        else
            break;
    }
    if (info.itsChannelNames.size() != c) info.itsChannelNames.clear();
}

void LayOutOME(XImageInfo& info, const XOmeDescription& d, const FirstPageMetadata& m, size_t pageCount) {
    const auto& path = info.itsPath;
    if ((d.itsSizeX && *d.itsSizeX != info.itsSizeX) || (d.itsSizeY && *d.itsSizeY != info.itsSizeY))
        Fail(path, XString(fmt::format("the OME description gives {} x {} pixels but the pages hold {} x {}",
                                       d.itsSizeX.value_or(0), d.itsSizeY.value_or(0), info.itsSizeX,
                                       info.itsSizeY)));
    const UInt64 z = d.itsSizeZ.value_or(1), t = d.itsSizeT.value_or(1);
    UInt64 c = d.itsSizeC.value_or(1);
    const UInt32 samples = info.itsComponentCount;
    // An OME size that counts each sample as a channel is divided back. For example, SizeC 6 with
    // 3 samples gives 2 channels, and SizeC 3 with 3 samples gives 1.
    if (samples > 1 && c >= samples && c % samples == 0) c /= samples;
    CheckPlaneCounts(path, z, c, t, pageCount);

    // Plane index in the dimension order: the letter after "XY" varies fastest.
    XString order = d.itsDimensionOrder.empty() ? XString("XYZCT") : d.itsDimensionOrder;
    XString rest = order.size() == 5 ? XString(order.substr(2)) : XString();
    std::sort(rest.begin(), rest.end());
    // The sorted remainder must be exactly "CTZ", so each of the three letters appears once.
    if (!order.starts_with("XY") || rest != "CTZ")
        Fail(path, "the OME description has an unknown dimension order \"" + order + "\"");
    UInt64 strideZ = 0, strideC = 0, strideT = 0, stride = 1;
    // Strides follow the order. For XYCZT with z = 5, c = 2 and t = 3, C has stride 1, Z has
    // stride 2 and T has stride 10.
    for (size_t i = 2; i < 5; ++i) {
        const char axis = order[i];
        (axis == 'Z' ? strideZ : axis == 'C' ? strideC : strideT) = stride;
        stride *= axis == 'Z' ? z : axis == 'C' ? c : t;
    }
    const UInt64 planes = z * c * t;
    auto planeIndex = [&](UInt64 zi, UInt64 ci, UInt64 ti) { return zi * strideZ + ci * strideC + ti * strideT; };

    std::vector<SInt64> pageOfPlane(planes, -1);
    const std::string fileName = path.filename().string();
    // Without TiffData entries, plane p lies on page p.
    if (d.itsTiffData.empty()) {
        for (UInt64 p = 0; p < planes; ++p) pageOfPlane[p] = SInt64(p);
    }
    for (const XOmeDescription::TiffData& data : d.itsTiffData) {
        // Entries naming another file, or starting outside the declared sizes, are skipped.
        if (!data.itsFileName.empty() && data.itsFileName != fileName) continue;
        if (data.itsFirstZ >= z || data.itsFirstC >= c || data.itsFirstT >= t) continue;
        const UInt64 first = planeIndex(data.itsFirstZ, data.itsFirstC, data.itsFirstT);
        // An entry with a page but no plane count covers one plane. With neither, it covers as
        // many planes as the file has pages, clipped to the planes there are.
        const UInt64 count = data.itsPlaneCount.value_or(data.itsHasIFD ? 1 : pageCount);
        for (UInt64 k = 0; k < count && first + k < planes; ++k) {
            if (data.itsIFD + k >= pageCount)
                Fail(path, XString(fmt::format("the OME description places a plane on page {} of {}",
                                               data.itsIFD + k + 1, pageCount)));
            pageOfPlane[first + k] = SInt64(data.itsIFD + k);
        }
    }
    // Every plane must end up on some page of this file.
    if (std::find(pageOfPlane.begin(), pageOfPlane.end(), -1) != pageOfPlane.end())
        Fail(path, "the OME description leaves planes in other files or nowhere");

    info.itsSizeZ = UInt32(z), info.itsChannelCount = UInt32(c), info.itsTimepointCount = UInt32(t);
    info.itsPlanePages.resize(planes);
    // Stored with z fastest, then c, then t, the same indexing as the ImageJ layout.
    for (UInt32 ti = 0; ti < t; ++ti)
        for (UInt32 ci = 0; ci < c; ++ci)
            for (UInt32 zi = 0; zi < z; ++zi)
                info.itsPlanePages[(size_t(ti) * c + ci) * z + zi] = UInt32(pageOfPlane[planeIndex(zi, ci, ti)]);

    // OME physical sizes take precedence over the TIFF resolution tags. The z spacing comes only
    // from OME.
    if (d.itsPhysicalSize[0] && *d.itsPhysicalSize[0] > 0) {
        info.itsCalibration[0] = *d.itsPhysicalSize[0];
        info.itsCalibration[1] = d.itsPhysicalSize[1].value_or(*d.itsPhysicalSize[0]);
        info.itsCalibrated = true;
    } else {
        SetPixelSize(info, m, UnitOfResolution(m.resolutionUnit));
    }
    if (d.itsPhysicalSize[2] && *d.itsPhysicalSize[2] > 0) info.itsCalibration[2] = *d.itsPhysicalSize[2];

    // Names are kept only when there is one for each channel.
    for (UInt64 ci = 0; ci < c && d.itsChannelNames.size() == c; ++ci)
        info.itsChannelNames.push_back(XString::FromUTF8(d.itsChannelNames[ci]));

    // Plane times of channel 0, plane 0 give the timepoints' times when every timepoint has one.
    std::vector<std::optional<double>> planeTimes(t);
    for (const XOmeDescription::Plane& plane : d.itsPlanes)
        if (plane.itsTheC == 0 && plane.itsTheZ == 0 && plane.itsTheT < t && plane.itsDeltaT &&
            IsUsableSeconds(*plane.itsDeltaT))
            planeTimes[plane.itsTheT] = plane.itsDeltaT;
    const bool allTimed = std::all_of(planeTimes.begin(), planeTimes.end(), [](auto& s) { return s.has_value(); });
    // Plane times are used only when every timepoint has one; the interval is then their average
    // step. For example, times 0, 2 and 4 give 2 s. Otherwise the time increment, if usable, gives
    // the interval.
    if (allTimed) {
        for (const auto& seconds : planeTimes) info.itsTimes.emplace_back(std::llround(*seconds * XTime::kOneSecond));
        if (t > 1) info.itsFrameInterval = (*planeTimes[t - 1] - *planeTimes[0]) / double(t - 1);
    } else if (d.itsTimeIncrement && *d.itsTimeIncrement > 0 && IsUsableSeconds(*d.itsTimeIncrement * double(t))) {
        info.itsFrameInterval = *d.itsTimeIncrement;
    }
}

void LayOutPlain(XImageInfo& info, const FirstPageMetadata& m, const std::vector<PageRecord>& pages) {
    // The stack is the run of leading pages shaped like the first (later pages may be thumbnails).
    size_t depth = 1;
    while (depth < pages.size() && pages[depth].format.SameVoxels(pages[0].format)) ++depth;
    info.itsSizeZ = UInt32(depth);
    info.itsPlanePages.resize(depth);
    for (size_t z = 0; z < depth; ++z) info.itsPlanePages[z] = UInt32(z);
    SetPixelSize(info, m, UnitOfResolution(m.resolutionUnit));
}

// The pages the planes use: alike, inside the file and not claiming absurd sizes.
void CheckPlanePages(const XImageInfo& info, const std::vector<PageRecord>& pages) {
    const auto& path = info.itsPath;
    const PageFormat& reference = pages[info.itsPlanePages.front()].format;
    const UInt64 planeBytes = info.GetPlaneBytes();
    for (UInt32 pageNumber : info.itsPlanePages) {
        const PageRecord& page = pages[pageNumber];
        const UInt32 shown = pageNumber + 1;
        if (!page.format.SameVoxels(reference))
            Fail(path, XString(fmt::format("page {} differs in size or voxel type from the first plane", shown)));
        if (!page.withinFile)
            Fail(path, XString(fmt::format("the file is truncated: page {} lies beyond its end", shown)));
        if (!page.complete)
            Fail(path, XString(fmt::format("the file is damaged: page {} holds fewer bytes than its pixels", shown)));
        // For example, a 1 GiB plane (2^30 bytes) at a ratio limit of 2^17 needs at least 8192
        // stored bytes.
        if (page.format.compression != COMPRESSION_NONE && planeBytes / kMaxCompressionRatio > page.storedBytes)
            Fail(path, XString(fmt::format("page {} claims {} bytes of pixels from {} stored bytes", shown,
                                           planeBytes, page.storedBytes)));
    }
}

void CheckVolumeSize(const XImageInfo& info) {
    const UInt64 limit = XTiffReader::GetMaxVolumeBytes();
    const UInt64 pixels = UInt64(info.itsSizeX) * info.itsSizeY;
    const UInt64 voxelBytes = info.GetVoxelBytes();
    // Dividing the limit rather than multiplying the sizes avoids overflow. For example, a 16 GiB
    // limit with 2-byte voxels and 100 slices allows about 85.9 million pixels per plane.
    if (pixels > limit / voxelBytes / info.itsSizeZ)
        Fail(info.itsPath, XString(fmt::format("a volume of {} x {} x {} voxels of {} bytes exceeds the limit of {} bytes",
                                               info.itsSizeX, info.itsSizeY, info.itsSizeZ, voxelBytes, limit)));
}

void NameChannelsAndComponents(XImageInfo& info, const PageFormat& f) {
    // A name list that does not match the channel count is replaced whole, and empty names then
    // take their position number.
    if (info.itsChannelNames.size() != info.itsChannelCount) {
        info.itsChannelNames.clear();
        for (UInt32 c = 1; c <= info.itsChannelCount; ++c)
            info.itsChannelNames.emplace_back(info.itsChannelCount == 1 ? XString("Channel 1")
                                                                        : XString(fmt::format("Channel {}", c)));
    }
    for (XString& name : info.itsChannelNames)
        if (name.empty()) name = XString(fmt::format("Channel {}", &name - info.itsChannelNames.data() + 1));
    if (info.itsComponentCount > 1) {
        static const char* const kRGBA[] = {"Red", "Green", "Blue", "Alpha"};
        // Red, Green, Blue and Alpha are used only for RGB photometric pages of up to four
        // components; others are numbered.
        const bool rgb = f.photometric == PHOTOMETRIC_RGB && info.itsComponentCount <= 4;
        for (UInt32 k = 0; k < info.itsComponentCount; ++k)
            info.itsComponentNames.emplace_back(rgb ? XString(kRGBA[k]) : XString(fmt::format("Component {}", k + 1)));
    }
}

// Reads the current page's pixels into a plane of info's size.
void ReadPlane(const XTiffHandle& file, const PageFormat& f, const XImageInfo& info, UInt8* plane, UInt32 shown) {
    TIFF* tiff = file.Get();
    const size_t rowBytes = info.GetRowBytes();
    // Only layouts whose scanline equals info's row bytes are read, so strips and tiles can be
    // copied byte for byte.
    if (UInt64(TIFFScanlineSize64(tiff)) != rowBytes)
        file.Fail(XString(fmt::format("page {} has an unsupported sample layout", shown)));
    auto cannotDecode = [&] { file.Fail(XString(fmt::format("page {} cannot be decoded", shown))); };
    if (!f.tiled) {
        UInt32 rowsPerStrip = f.height;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        if (rowsPerStrip == 0 || rowsPerStrip > f.height) rowsPerStrip = f.height;
        const UInt32 strips = TIFFNumberOfStrips(tiff);
        // Each strip is decoded straight into its rows. With height 10 and 4 rows per strip,
        // strips at rows 0, 4 and 8 fill 4, 4 and 2 rows.
        for (UInt32 row = 0, strip = 0; row < f.height; row += rowsPerStrip, ++strip) {
            if (strip >= strips) cannotDecode();
            const tmsize_t bytes = tmsize_t(std::min(rowsPerStrip, f.height - row)) * tmsize_t(rowBytes);
            if (TIFFReadEncodedStrip(tiff, strip, plane + size_t(row) * rowBytes, bytes) != bytes) cannotDecode();
        }
    } else {
        UInt32 tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const UInt64 tileBytes = TIFFTileSize64(tiff), tileRowBytes = TIFFTileRowSize64(tiff);
        const size_t voxelBytes = info.GetVoxelBytes();
        // Row r of a decoded tile must start at r * tileRowBytes, as the copy below assumes.
        if (tileWidth == 0 || tileHeight == 0 || tileBytes > kMaxTileBytes || tileRowBytes != tileWidth * voxelBytes)
            file.Fail(XString(fmt::format("page {} has unusable tiles", shown)));
        std::vector<UInt8> tile(tileBytes);
        for (UInt32 y = 0; y < f.height; y += tileHeight) {
            for (UInt32 x = 0; x < f.width; x += tileWidth) {
                if (TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x, y, 0, 0), tile.data(), tmsize_t(tileBytes)) < 0)
                    cannotDecode();
                // Edge tiles are clipped to the image; their padding is not copied.
                const UInt32 rows = std::min(tileHeight, f.height - y);
                const size_t copyBytes = size_t(std::min(tileWidth, f.width - x)) * voxelBytes;
                for (UInt32 r = 0; r < rows; ++r)
                    std::memcpy(plane + size_t(y + r) * rowBytes + size_t(x) * voxelBytes,
                                tile.data() + size_t(r) * tileRowBytes, copyBytes);
            }
        }
    }
    // Errors libtiff reported while decoding fail the read even when every call returned the
    // expected size.
    if (file.HasErrors()) cannotDecode();
}
// The planes of a one-directory ImageJ file, read straight into the volume.
void ReadContiguousVolume(const XImageInfo& info, UInt32 t, UInt32 c, UInt8* destination) {
    const auto& path = info.itsPath;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) Fail(path, std::filesystem::exists(path) ? "the file cannot be read" : "the file does not exist");
    const size_t planeBytes = info.GetPlaneBytes();
    for (UInt32 z = 0; z < info.itsSizeZ; ++z) {
        UInt8* plane = destination + z * planeBytes;
        const UInt64 offset = info.itsContiguousOffset + UInt64(info.GetPlanePage(t, c, z)) * planeBytes;
        if (fseeko(file.get(), off_t(offset), SEEK_SET) != 0 || std::fread(plane, 1, planeBytes, file.get()) != planeBytes)
            Fail(path, XString(fmt::format("the file is truncated: plane {} lies beyond its end",
                                           info.GetPlanePage(t, c, z) + 1)));
        const bool swap = info.itsBigEndian != (std::endian::native == std::endian::big);
        const size_t size = GetVoxelTypeSize(info.itsVoxelType);
        if (swap && size == 2) {
            for (size_t i = 0; i < planeBytes; i += 2) std::swap(plane[i], plane[i + 1]);
        } else if (swap && size == 4) {
            for (size_t i = 0; i < planeBytes; i += 4) std::swap(plane[i], plane[i + 3]), std::swap(plane[i + 1], plane[i + 2]);
        }
    }
}
}  // namespace

UInt64 XTiffReader::GetMaxVolumeBytes() {
    if (UInt64 limit = ourMaxVolumeBytes.load()) return limit;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // Without an override, the limit is physical memory. If sysconf gives nothing usable, it is
    // 2^34 bytes (16 GiB).
    return pages > 0 && pageSize > 0 ? UInt64(pages) * UInt64(pageSize) : UInt64(1) << 34;
}

void XTiffReader::SetMaxVolumeBytes(UInt64 bytes) { ourMaxVolumeBytes.store(bytes); }

XImageInfo XTiffReader::ReadInfo(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    XImageInfo info;
    // If the absolute path cannot be formed, the path is kept as given.
    info.itsPath = ec ? path : absolute.lexically_normal();
    if (std::filesystem::is_directory(info.itsPath, ec)) Fail(info.itsPath, "is a folder, not an image file");
    const UInt64 fileSize = std::filesystem::file_size(info.itsPath, ec);
    if (ec) Fail(info.itsPath, std::filesystem::exists(info.itsPath) ? "the file cannot be read" : "the file does not exist");

    // In libtiff's mode string, "m" turns off memory-mapping the file.
    XTiffHandle file(info.itsPath, "rm");
    info.itsBigEndian = TIFFIsBigEndian(file.Get()) != 0;
    const FirstPageMetadata metadata = ReadFirstPageMetadata(file.Get());
    XString chainError;
    const std::vector<PageRecord> pages = ScanPages(file, fileSize, chainError);

    // ScanPages always records at least one page, so front() exists.
    const PageFormat& first = pages.front().format;
    info.itsVoxelType = VoxelTypeOf(info.itsPath, first);
    info.itsSizeX = first.width, info.itsSizeY = first.height;
    info.itsComponentCount = first.samples;

    const XOmeDescription ome = XOmeDescription::IsOME(metadata.description)
                                    ? XOmeDescription::Parse(metadata.description)
                                    : XOmeDescription();
    // An ImageJ description takes precedence over an OME one.
    try {
        if (XImageJDescription::IsImageJ(metadata.description)) {
            info.itsFormat = XImageFormat::kImageJ;
            LayOutImageJ(info, metadata, pages, fileSize);
        } else if (ome.itsHasPixels) {
            info.itsFormat = XImageFormat::kOMETiff;
            LayOutOME(info, ome, metadata, pages.size());
        } else {
            LayOutPlain(info, metadata, pages);
        }
    } catch (const XException&) {
        // Planes missing because the page list broke off: say so rather than blame the description.
        if (!chainError.empty()) Fail(info.itsPath, chainError + ", before pages the image needs");
        throw;
    }

    // The planes' format is that of the page holding the first plane.
    const PageFormat& planeFormat = pages[info.itsPlanePages.front()].format;
    // Read again because an OME map may place the first plane on a page other than page 0.
    info.itsVoxelType = VoxelTypeOf(info.itsPath, planeFormat);
    // Contiguous files skip the page checks; their planes beyond the first are not pages.
    if (!info.itsContiguousOffset) CheckPlanePages(info, pages);
    CheckVolumeSize(info);
    NameChannelsAndComponents(info, planeFormat);
    // Times are spread evenly unless the layout gave one per timepoint; the default step is 1 s.
    if (info.itsTimes.size() != info.itsTimepointCount)
        SetEvenTimes(info, info.itsFrameInterval > 0 ? info.itsFrameInterval : 1.0);

    info.itsPageOffsets.resize(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) info.itsPageOffsets[p] = pages[p].offset;
    return info;
}

// `destination` must hold itsSizeZ planes of GetPlaneBytes each. Every call opens the file again.
void XTiffReader::ReadVolume(const XImageInfo& info, UInt32 t, UInt32 c, UInt8* destination) {
    if (t >= info.itsTimepointCount || c >= info.itsChannelCount || !destination)
        throw XException(kErrBadArgument, XString(fmt::format("no volume at timepoint {}, channel {}", t + 1, c + 1)));
    if (info.itsContiguousOffset) {
        ReadContiguousVolume(info, t, c, destination);
        return;
    }
    XTiffHandle file(info.itsPath, "rm");
    TIFF* tiff = file.Get();
    const size_t planeBytes = info.GetPlaneBytes();
    for (UInt32 z = 0; z < info.itsSizeZ; ++z) {
        const UInt32 page = info.GetPlanePage(t, c, z);
        // The recorded directory offset is used, so planes are reached without walking the chain.
        if (page >= info.itsPageOffsets.size() || !TIFFSetSubDirectory(tiff, info.itsPageOffsets[page]))
            file.Fail(XString(fmt::format("page {} cannot be read", page + 1)));
        const PageFormat f = ReadPageFormat(tiff);
        // Checked again because the file is reopened and may differ from what ReadInfo saw.
        if (f.width != info.itsSizeX || f.height != info.itsSizeY || f.samples != info.itsComponentCount ||
            VoxelTypeOf(info.itsPath, f) != info.itsVoxelType)
            file.Fail("the file has changed since it was opened");
        ReadPlane(file, f, info, destination + z * planeBytes, page + 1);
    }
}
