#pragma once
// Path length, displacement, time span and, when the track spans time, speeds
// and meandering index of a track object.
#include "XMeasurementStrategy.h"

class XTrackMeasureStrategy : public XMeasurementStrategy {
public:
    static constexpr UInt32 kID = 9;

    XTrackMeasureStrategy() : XMeasurementStrategy(kSourceDataTrack) {}

    XString GetName() const override { return "Timepoint"; }
    UInt32 GetID() const override { return kID; }
    // The object must be a track object (std::bad_cast otherwise).
    void Measure(XMeasurementObject& object, const XMeasurementContext& context) override;

private:
    // The calibration of the last measurement, in micrometres per voxel.
    double itsX = 1.0, itsY = 1.0, itsZ = 1.0;
};
