#pragma once
// Brings an image file into the library: reads its metadata, makes its
// image sample (at the top of the library) and the sample's calibration
// children "um/pixel (X)", "um/pixel (Y)" and "um/pixel (Z)", all in one
// undo step. The caller may give or override the calibration, the frame
// interval, the channel names and the sample's name.
#include <filesystem>
#include <memory>
#include <optional>

#include "XImageSample.h"
#include "XSampleDB.h"

class XImageImporter {
public:
    struct Options {
        XString itsName;                          // empty: the file's name
        std::optional<double> itsCalibration[3];  // micrometres per voxel along x, y, z
        std::optional<double> itsFrameInterval;   // seconds
        std::vector<XString> itsChannelNames;     // empty: the file's names
    };

    // The image sample of a file, not yet in a library. XException
    // (kErrImageFile) for a file that cannot be read, (kErrBadArgument) for
    // options that do not fit it.
    static std::unique_ptr<XImageSample> MakeSample(const std::filesystem::path& path, const Options& options);
    // Adds the sample and its calibration children to the library under the undo step "Import Image"; its ID.
    static UInt32 Import(const std::filesystem::path& path, const Options& options, XSampleDB* db = nullptr);
    static UInt32 Import(const std::filesystem::path& path);
};
