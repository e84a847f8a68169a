#pragma once
// Writes image volumes as an ImageJ hyperstack TIFF: one page per plane,
// channel fastest, then plane, then timepoint; the calibration as the
// resolution (pixels per micron) and the slice spacing; the frame interval;
// the channel names as the planes' labels. The file is written beside its
// destination and renamed into place when complete, so a failure leaves no
// half-written file.
#include <filesystem>
#include <vector>

#include "XVolume.h"

enum class XTiffCompression : UInt8 { kNone, kLZW, kDeflate };

class XTiffWriter {
public:
    struct Options {
        // One per channel, or none.
        std::vector<XString> itsChannelNames;
        // Micrometres per voxel along x, y, z.
        double itsCalibration[3] = {1.0, 1.0, 1.0};
        // Seconds between timepoints; 0 writes none.
        double itsFrameInterval = 0.0;
        XTiffCompression itsCompression = XTiffCompression::kNone;
    };

    // volumes[t][c] for every timepoint t and channel c: the same bounds,
    // voxel type and component count throughout. XException(kErrBadArgument)
    // for inconsistent volumes, XException(kErrFile) when writing fails.
    static void WriteHyperstack(const std::filesystem::path& path,
                                const std::vector<std::vector<const XVolume*>>& volumes, const Options& options);
};
