#pragma once
// What a dataset offers to measuring: its channels, timepoints, volumes and
// calibration. Channels and timepoints are numbered from 1.
#include <memory>

#include "X3DRect.h"
#include "XTime.h"
#include "XVolume.h"

class XVolumeSelectionProtocol {
public:
    virtual ~XVolumeSelectionProtocol() = default;

    virtual UInt32 GetChannelCount() const = 0;
    // Whether channel c takes part in measuring.
    virtual bool IsChannelMeasured(UInt32 c) const { return c >= 1 && c <= GetChannelCount(); }
    virtual XString GetChannelName(UInt32 c) const = 0;
    virtual UInt32 GetTimepointCount() const = 0;
    // The acquisition time of timepoint t.
    virtual XTime GetTimepointTime(UInt32 t) const = 0;
    // A view of the volume of (timepoint t, channel c), or null when there is none.
    virtual std::unique_ptr<XVolume> GetVolume(UInt32 t, UInt32 c) const = 0;
    // The bounds of every volume; its depth is the dataset's plane count.
    virtual X3DRect GetDatasetBounds() const = 0;
    // Micrometres per voxel along x, y and z.
    virtual void GetCalibration(double& x, double& y, double& z) const = 0;
};
