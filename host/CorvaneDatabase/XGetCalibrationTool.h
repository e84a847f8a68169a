#pragma once
// The calibration of a sample in micrometres per voxel, kept as its child
// number samples "um/pixel (X)", "um/pixel (Y)" and "um/pixel (Z)".
#include "XSampleDB.h"

class XGetCalibrationTool {
public:
    static constexpr const char* kXName = "um/pixel (X)";
    static constexpr const char* kYName = "um/pixel (Y)";
    static constexpr const char* kZName = "um/pixel (Z)";

    // Each axis is 1.0 when its value is absent, not a number, or not above zero.
    static void GetCalibrationValues(UInt32 sampleID, double& x, double& y, double& z, XSampleDB* db = nullptr);
    // Stores the three values as the sample's children (changing existing ones).
    static void SetCalibrationValues(UInt32 sampleID, double x, double y, double z, XSampleDB* db = nullptr);
};
