#pragma once
// A sample standing for an image file of the library: the file's absolute
// path, its sizes (x, y, z, channels, timepoints), voxel type, channel
// names, calibration (micrometres per voxel) and the time of each timepoint.
// The voxels stay in the file; XImageDataset reads them when they are needed.
#include <filesystem>
#include <vector>

#include "X3DRect.h"
#include "XDataSample.h"
#include "XImageInfo.h"
#include "XTime.h"

class XImageSample : public XDataSample {
public:
    static constexpr XVersion kVersion{610, 0};

    explicit XImageSample(const XString& name = kEmptyString);

    XVersion GetVersion() const override { return kVersion; }

    // Takes the path, sizes, voxel type, names, calibration and times of a file's metadata.
    void SetFromInfo(const XImageInfo& info);
    // Whether a file's metadata has the sizes, channels, timepoints and voxel type of this sample.
    bool Matches(const XImageInfo& info) const;

    const std::filesystem::path& GetImagePath() const { return itsPath; }
    void SetImagePath(const std::filesystem::path& path);

    UInt32 GetSizeX() const { return itsSize[0]; }
    UInt32 GetSizeY() const { return itsSize[1]; }
    UInt32 GetSizeZ() const { return itsSize[2]; }
    UInt32 GetChannelCount() const { return UInt32(itsChannelNames.size()); }
    UInt32 GetTimepointCount() const { return UInt32(itsTimes.size()); }
    UInt32 GetComponentCount() const { return itsComponentCount; }
    XVoxelType GetVoxelType() const { return itsVoxelType; }
    // The box of every volume: 0 .. size on each axis.
    X3DRect GetBounds() const;

    // Names of channels 1 .. channel count; the empty text for other c.
    XString GetChannelName(UInt32 c) const;
    const std::vector<XString>& GetChannelNames() const { return itsChannelNames; }
    // Renames the channels: one name per channel (XException kErrBadArgument otherwise).
    void SetChannelNames(const std::vector<XString>& names);

    void GetCalibration(double& x, double& y, double& z) const;
    // Positive, finite micrometres per voxel (XException kErrBadArgument otherwise).
    void SetCalibration(double x, double y, double z);

    // The time of timepoint t (from 1); zero for other t.
    XTime GetTimepointTime(UInt32 t) const;
    const std::vector<XTime>& GetTimes() const { return itsTimes; }
    // Times (t - 1) x interval seconds for every timepoint.
    void SetFrameInterval(double seconds);

    void Copy(const XDataSample& source, UInt32 purpose) override;
    UInt64 GetStreamUsage() const override;
    // Stored form: the sample base part, this class's version word, the path,
    // the sizes, the component count, the voxel type, the calibration, the
    // channel names, the component names and the times. Counts and sizes are
    // checked before anything is allocated for them.
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

private:
    std::filesystem::path itsPath;
    UInt32 itsSize[3] = {1, 1, 1};
    UInt32 itsComponentCount = 1;
    XVoxelType itsVoxelType = XVoxelType::kUInt8;
    double itsCalibration[3] = {1.0, 1.0, 1.0};
    std::vector<XString> itsChannelNames = {"Channel 1"};
    std::vector<XString> itsComponentNames;
    std::vector<XTime> itsTimes = {XTime()};
};
