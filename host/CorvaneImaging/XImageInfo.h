#pragma once
// What an image file holds: its sizes, voxel type, channels, timepoints,
// calibration and times, and where each plane lies in the file. Made by
// XTiffReader::ReadInfo; channels, timepoints and planes here count from 0.
#include <filesystem>
#include <vector>

#include "X3DRect.h"
#include "XTime.h"
#include "XVolume.h"

enum class XImageFormat : UInt8 { kPlainTiff, kImageJ, kOMETiff };

class XImageInfo {
public:
    std::filesystem::path itsPath;
    XImageFormat itsFormat = XImageFormat::kPlainTiff;
    UInt32 itsSizeX = 0, itsSizeY = 0, itsSizeZ = 1;
    UInt32 itsChannelCount = 1, itsTimepointCount = 1;
    // Interleaved samples per voxel (3 for an RGB channel).
    UInt32 itsComponentCount = 1;
    XVoxelType itsVoxelType = XVoxelType::kUInt8;
    // One name per channel, never empty ("Channel 2" when the file has none).
    std::vector<XString> itsChannelNames;
    // Names of the interleaved components ("Red", "Green", "Blue"), empty for one component.
    std::vector<XString> itsComponentNames;
    // Micrometres per voxel along x, y, z (1.0 where the file says nothing).
    double itsCalibration[3] = {1.0, 1.0, 1.0};
    bool itsCalibrated = false;
    // Seconds between timepoints as the file gives it, 0 when it gives none.
    double itsFrameInterval = 0.0;
    // The time of each timepoint.
    std::vector<XTime> itsTimes;
    // The file's page holding plane (t, c, z), at index (t * channels + c) * depth + z.
    std::vector<UInt32> itsPlanePages;
    // The directory offset of every page the planes use, by page number.
    std::vector<UInt64> itsPageOffsets;
    // ImageJ writes files beyond 4 GB with one directory and every plane
    // after the first, uncompressed: the byte offset of the first plane
    // then, 0 when the planes are read by page.
    UInt64 itsContiguousOffset = 0;
    bool itsBigEndian = false;

    X3DRect GetBounds() const { return {0, 0, 0, SInt32(itsSizeX), SInt32(itsSizeY), SInt32(itsSizeZ)}; }
    size_t GetVoxelBytes() const { return GetVoxelTypeSize(itsVoxelType) * itsComponentCount; }
    size_t GetRowBytes() const { return GetVoxelBytes() * itsSizeX; }
    size_t GetPlaneBytes() const { return GetRowBytes() * itsSizeY; }
    // The bytes of one (timepoint, channel) volume.
    UInt64 GetVolumeBytes() const { return UInt64(GetPlaneBytes()) * itsSizeZ; }
    UInt32 GetPlanePage(UInt32 t, UInt32 c, UInt32 z) const {
        return itsPlanePages[(size_t(t) * itsChannelCount + c) * itsSizeZ + z];
    }
};
