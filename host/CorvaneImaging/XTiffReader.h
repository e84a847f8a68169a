#pragma once
// Reads multi-page TIFF image stacks: plain stacks (one channel, one
// timepoint), ImageJ hyperstacks and OME-TIFF files, with 8-, 16- and 32-bit
// unsigned integer or 32-bit float voxels, one or several interleaved
// components per voxel, in strips or tiles, with any compression libtiff
// decodes. Files are untrusted: every size and page count is checked
// against the file before memory is allocated for it, and every failure is
// an XException(kErrImageFile) naming the path.
#include <filesystem>

#include "XImageInfo.h"

class XTiffReader {
public:
    // Scans the file's pages and reads its metadata.
    static XImageInfo ReadInfo(const std::filesystem::path& path);
    // Reads the planes of timepoint t and channel c (counted from 0) into
    // `destination`, which holds info.GetVolumeBytes() bytes: x fastest,
    // then y, then z, components interleaved, no padding.
    static void ReadVolume(const XImageInfo& info, UInt32 t, UInt32 c, UInt8* destination);

    // The largest (timepoint, channel) volume a file may ask for, in bytes.
    // The default is the machine's physical memory.
    static UInt64 GetMaxVolumeBytes();
    // Sets that limit; 0 restores the default.
    static void SetMaxVolumeBytes(UInt64 bytes);
};
