/*
 * Writes same-sized volumes, indexed by timepoint and then channel, as one ImageJ hyperstack TIFF.
 * WriteHyperstack checks the input with CheckVolumes, picks the strip height and whether BigTIFF
 * is needed, and builds the ImageJ description. It then writes one page per plane into a temporary
 * file beside the destination: SetPageTags tags each page and GatherPlane fills it, while the
 * first page also carries the description and the per-page labels. The temporary file is renamed
 * onto the destination only after every page and the close succeed; if anything throws first,
 * XTemporaryFile's destructor deletes it.
 */
#include "XTiffWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

#include "XException.h"
#include "XImageJDescription.h"
#include "XTextCodec.h"
#include "XTiffHandle.h"

namespace {
// Strips of compressed pages hold about this many bytes.
constexpr size_t kCompressedStripBytes = 64 * 1024;
// Beyond this many bytes the file is written as BigTIFF.
constexpr UInt64 kClassicTiffLimit = UInt64(3) << 30;

// Removes a temporary file unless it was committed.
class XTemporaryFile {
public:
    explicit XTemporaryFile(std::filesystem::path path) : itsPath(std::move(path)) {}
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // may run while an exception is unwinding.
    ~XTemporaryFile() {
        std::error_code ec;
        if (!itsCommitted) std::filesystem::remove(itsPath, ec);
    }
    XTemporaryFile(const XTemporaryFile&) = delete;
    XTemporaryFile& operator=(const XTemporaryFile&) = delete;
    const std::filesystem::path& GetPath() const { return itsPath; }
    // If the rename fails, itsCommitted stays false, so the destructor still deletes the temporary
    // file.
    void CommitAs(const std::filesystem::path& destination) {
        std::error_code ec;
        std::filesystem::rename(itsPath, destination, ec);
        if (ec) throw XException(kErrFile, XString::FromUTF8(destination.string() + ": " + ec.message()));
        itsCommitted = true;
    }

private:
    std::filesystem::path itsPath;
    bool itsCommitted = false;
};

// Needs at least one timepoint whose first volume is non-null and not empty. Every timepoint must
// have as many channels as the first, and every volume must match the first in bounds, voxel type
// and component count.
void CheckVolumes(const std::vector<std::vector<const XVolume*>>& volumes) {
    if (volumes.empty() || volumes.front().empty() || !volumes.front().front())
        throw XException(kErrBadArgument, "no volumes to write");
    const XVolume& first = *volumes.front().front();
    if (first.GetBounds().IsEmpty()) throw XException(kErrBadArgument, "the volumes to write are empty");
    for (const auto& channels : volumes) {
        if (channels.size() != volumes.front().size())
            throw XException(kErrBadArgument, "every timepoint needs the same channels");
        for (const XVolume* volume : channels) {
            if (!volume || volume->GetBounds() != first.GetBounds() || volume->GetType() != first.GetType() ||
                volume->GetComponentCount() != first.GetComponentCount())
                throw XException(kErrBadArgument, "the volumes to write differ in size or voxel type");
        }
    }
}

// UTF-16, big-endian, of 8-bit text (every Windows-1252 character is one unit).
std::vector<UInt8> BigEndianUtf16(const XString& text) {
    // Each byte becomes two bytes, high byte first; 'A' (0x41) becomes 0x00 0x41.
    std::vector<UInt8> out;
    out.reserve(2 * text.size());
    for (unsigned char byte : text) {
        const char32_t cp = XTextCodec::FromWindows1252(byte);
        out.push_back(UInt8(cp >> 8));
        out.push_back(UInt8(cp & 0xFF));
    }
    return out;
}

// ImageJ's metadata block holding one label per page.
void SetImageJLabels(TIFF* tiff, const std::vector<XString>& labels) {
    // The header is the magic "IJIJ", the type "labl" and the label count as four big-endian
    // bytes. The first byte count covers this 12-byte header, and one count follows per label. For
    // labels "DAPI" and "GFP", counts are {12, 8, 6} and data is 26 bytes.
    std::vector<UInt8> data = {'I', 'J', 'I', 'J', 'l', 'a', 'b', 'l'};
    const UInt32 n = UInt32(labels.size());
    for (int shift : {24, 16, 8, 0}) data.push_back(UInt8(n >> shift));
    std::vector<UInt32> counts = {UInt32(data.size())};
    for (const XString& label : labels) {
        std::vector<UInt8> text = BigEndianUtf16(label);
        counts.push_back(UInt32(text.size()));
        data.insert(data.end(), text.begin(), text.end());
    }
    TIFFSetField(tiff, XTiffHandle::kImageJMetadataByteCounts, UInt32(counts.size()), counts.data());
    TIFFSetField(tiff, XTiffHandle::kImageJMetadata, UInt32(data.size()), data.data());
}

// Called for every page, because libtiff starts each new directory without the previous page's
// tags.
void SetPageTags(TIFF* tiff, const XVolume& volume, const XTiffWriter::Options& options, UInt32 rowsPerStrip) {
    const X3DRect& b = volume.GetBounds();
    const UInt16 components = UInt16(volume.GetComponentCount());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, UInt32(b.GetWidth()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, UInt32(b.GetHeight()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, UInt16(GetVoxelTypeSize(volume.GetType()) * 8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, components);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT,
                 volume.GetType() == XVoxelType::kFloat32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    // Only 8-bit three-component volumes are tagged RGB. Any other multi-component volume is
    // grayscale with components - 1 extra samples, so two components give one EXTRASAMPLE entry.
    const bool rgb = components == 3 && volume.GetType() == XVoxelType::kUInt8;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    if (!rgb && components > 1) {
        std::vector<UInt16> extra(components - 1, EXTRASAMPLE_UNSPECIFIED);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, UInt16(extra.size()), extra.data());
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const UInt16 compression = options.itsCompression == XTiffCompression::kLZW       ? COMPRESSION_LZW
                               : options.itsCompression == XTiffCompression::kDeflate ? COMPRESSION_ADOBE_DEFLATE
                                                                                      : COMPRESSION_NONE;
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // Resolution is voxels per unit, the reciprocal of the voxel size: a calibration of 0.5 gives
    // 2.0. WriteHyperstack has already rejected zero and non-finite sizes.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 1.0 / options.itsCalibration[0]);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 1.0 / options.itsCalibration[1]);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
}

// Copies plane z of a volume into a contiguous buffer.
void GatherPlane(const XVolume& volume, SInt32 z, std::vector<UInt8>& plane) {
    const X3DRect& b = volume.GetBounds();
    // Each row is copied from its own voxel address, so the buffer holds rows back to back,
    // rowBytes apart, as the strip writes expect.
    const size_t rowBytes = size_t(volume.GetVoxelStride()) * b.GetWidth();
    plane.resize(rowBytes * b.GetHeight());
    for (SInt32 y = 0; y < b.GetHeight(); ++y)
        std::memcpy(plane.data() + y * rowBytes, volume.GetVoxelAddress(b.itsLeft, b.itsTop + y, z), rowBytes);
}
}  // namespace

void XTiffWriter::WriteHyperstack(const std::filesystem::path& path,
                                  const std::vector<std::vector<const XVolume*>>& volumes, const Options& options) {
    CheckVolumes(volumes);
    const XVolume& first = *volumes.front().front();
    const X3DRect& b = first.GetBounds();
    const UInt32 timepoints = UInt32(volumes.size()), channels = UInt32(volumes.front().size());
    const UInt32 depth = UInt32(b.GetDepth());
    if (!options.itsChannelNames.empty() && options.itsChannelNames.size() != channels)
        throw XException(kErrBadArgument, "give one name per channel, or none");
    // The negated comparison also rejects NaN, and isfinite rejects infinity.
    for (double size : options.itsCalibration)
        if (!(size > 0) || !std::isfinite(size)) throw XException(kErrBadArgument, "the calibration must be positive");

    const size_t rowBytes = size_t(first.GetVoxelStride()) * b.GetWidth();
    const UInt64 planes = UInt64(timepoints) * channels * depth;
    const UInt64 totalBytes = UInt64(rowBytes) * b.GetHeight() * planes;
    // Uncompressed pages are written as one strip. Compressed strips aim at 64 KiB, with at least
    // one row and at most the page height. For width 1000 with one 2-byte component, rowBytes is
    // 2000, giving 32 rows per strip; a 100-row page then has strips of 32, 32, 32 and 4 rows.
    const UInt32 rowsPerStrip =
        options.itsCompression == XTiffCompression::kNone
            ? UInt32(b.GetHeight())
            : UInt32(std::clamp<size_t>(kCompressedStripBytes / rowBytes, 1, size_t(b.GetHeight())));

    XImageJDescription description;
    description.itsImages = planes;
    description.itsChannels = channels, description.itsSlices = depth, description.itsFrames = timepoints;
    description.itsUnit = "micron";
    if (depth > 1) description.itsSpacing = options.itsCalibration[2];
    if (timepoints > 1 && options.itsFrameInterval > 0) description.itsFrameInterval = options.itsFrameInterval;

    // The temporary name is the destination plus ".partial-" and the process id. It sits in the
    // same directory, so the final rename replaces the destination in one step.
    std::filesystem::path temporaryPath = path;
    temporaryPath += fmt::format(".partial-{}", getpid());
    XTemporaryFile temporary(temporaryPath);
    {
        // "w8" selects BigTIFF once pixel data passes 3 GiB. This leaves headroom below classic
        // TIFF's 32-bit offsets for tags and directories.
        XTiffHandle file(temporary.GetPath(), totalBytes > kClassicTiffLimit ? "w8" : "w");
        TIFF* tiff = file.Get();
        std::vector<UInt8> plane;
        // Channel varies fastest, then slice, then timepoint, which is the page order the
        // description's counts describe.
        for (UInt32 t = 0; t < timepoints; ++t) {
            for (UInt32 z = 0; z < depth; ++z) {
                for (UInt32 c = 0; c < channels; ++c) {
                    const XVolume& volume = *volumes[t][c];
                    SetPageTags(tiff, volume, options, rowsPerStrip);
                    if (t == 0 && z == 0 && c == 0) {
                        TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.Format().c_str());
                        if (!options.itsChannelNames.empty()) {
                            std::vector<XString> labels;
                            // There is one label per page. Because channel varies fastest, page p
                            // belongs to channel p % channels, so with two channels pages 0 to 3
                            // get names 0, 1, 0, 1.
                            for (UInt64 p = 0; p < planes; ++p) labels.push_back(options.itsChannelNames[p % channels]);
                            SetImageJLabels(tiff, labels);
                        }
                    }
                    GatherPlane(volume, b.itsFront + SInt32(z), plane);
                    // Each strip is rowsPerStrip rows except the last, which takes whatever rows
                    // remain.
                    for (UInt32 row = 0, strip = 0; row < UInt32(b.GetHeight()); row += rowsPerStrip, ++strip) {
                        const size_t rows = std::min<size_t>(rowsPerStrip, b.GetHeight() - row);
                        if (TIFFWriteEncodedStrip(tiff, strip, plane.data() + row * rowBytes,
                                                  tmsize_t(rows * rowBytes)) < 0)
                            file.Fail("cannot write the image", kErrFile);
                    }
                    // Writing the directory ends this page; the next SetPageTags fills the fresh
                    // directory libtiff opens.
                    if (!TIFFWriteDirectory(tiff)) file.Fail("cannot write the image", kErrFile);
                }
            }
        }
        // Close flushes the file and can fail. The handle's scope ends before CommitAs, so the
        // file is complete and closed before it is renamed.
        if (!file.Close()) file.Fail("cannot finish the image", kErrFile);
    }
    temporary.CommitAs(path);
}
