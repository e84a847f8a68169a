#pragma once
// What a strategy measures against: the dataset an object was found in and
// the timepoint (numbered from 1, as the dataset numbers them).
#include "XTypes.h"

class XVolumeSelectionProtocol;

class XMeasurementContext {
public:
    XMeasurementContext() = default;
    XMeasurementContext(const XVolumeSelectionProtocol* source, UInt32 timepoint)
        : itsSource(source), itsTimepoint(timepoint) {}

    const XVolumeSelectionProtocol* GetSource() const { return itsSource; }
    UInt32 GetTimepoint() const { return itsTimepoint; }

    // The source's calibration in micrometres per voxel; 1.0 on every axis without a source.
    void GetCalibration(double& x, double& y, double& z) const;
    // True when the source's dataset is one plane deep.
    bool IsSinglePlane() const;

private:
    const XVolumeSelectionProtocol* itsSource = nullptr;
    UInt32 itsTimepoint = 1;
};
