/*
 * Measures a track object from its timepoints and time-ordered positions. It derives the start
 * time, the path length and the end-to-end displacement, each in voxel and calibrated units, and
 * the timepoint count. Only when the first and last times differ does it add rates and the
 * meandering index.
 */
#include "XTrackMeasureStrategy.h"

#include <cmath>

#include "CorvaneInternalError.h"
#include "XTrackMeasurementObject.h"
#include "XVolumeSelectionProtocol.h"

namespace {
// √(dx² + dy² + dz²) of a single-precision difference, in single precision.
float Distance(const X3DPointF& d, float X, float Y, float Z) {
    const float x = d.x * X, y = d.y * Y, z = d.z * Z;
    return std::sqrt(x * x + y * y + z * z);
}
}  // namespace

void XTrackMeasureStrategy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    XTrackMeasurementObject& trackObject = dynamic_cast<XTrackMeasurementObject&>(object);
    const X3DTrack& track = trackObject.GetTrack();
    const std::vector<UInt32> timepoints = track.GetSortedTimepoints();
    if (timepoints.empty()) {
        // With no timepoints an internal error is reported and nothing is written.
        CorvaneInternalError("!timepointList.empty()", "XTrackMeasureStrategy", 44);
        return;
    }
    const XVolumeSelectionProtocol* source = context.GetSource();
    // Without a source both times are 0, so elapsed is 0 and the rates below are skipped.
    const SInt64 first = source ? source->GetTimepointTime(timepoints.front()).GetTicks() : 0;
    const SInt64 last = source ? source->GetTimepointTime(timepoints.back()).GetTicks() : 0;
    // Ticks are divided by 1,000,000: first 0 and last 30,000,000 give an elapsed value of 30.
    const double elapsed = double(last - first) / 1000000;
    context.GetCalibration(itsX, itsY, itsZ);
    const float X = float(itsX), Y = float(itsY), Z = float(itsZ);

    trackObject.SetValue(double(first), "Time");

    const std::vector<X3DPointF> positions = track.GetPositionsInTimeOrder();
    double length = 0, calibratedLength = 0;
    for (size_t i = 1; i < positions.size(); ++i) {
        const X3DPointF d = positions[i] - positions[i - 1];
        // Each step's distance is computed in float and added to a double sum.
        length += Distance(d, 1.0f, 1.0f, 1.0f);
        calibratedLength += Distance(d, X, Y, Z);
    }
    trackObject.SetValue(length, "Total Length");
    trackObject.SetValue(calibratedLength, "Total Calibrated Length");

    double displacement = 0, calibratedDisplacement = 0;
    if (!positions.empty()) {
        const X3DPointF d = positions.back() - positions.front();
        displacement = Distance(d, 1.0f, 1.0f, 1.0f);
        calibratedDisplacement = Distance(d, X, Y, Z);
    }
    trackObject.SetValue(displacement, "Displacement");
    trackObject.SetValue(calibratedDisplacement, "CalDisplacement");

    // This is the number of timepoints, not a duration.
    trackObject.SetValue(double(timepoints.size()), "TimeSpan");
    trackObject.SetDefaultColour();

    if (elapsed == 0) return;
    trackObject.SetValue(length / elapsed, "TrackVelocity");
    trackObject.SetValue(calibratedLength / elapsed, "CalTrackVelocity");
    trackObject.SetValue(displacement / elapsed, "DisplacementRate");
    trackObject.SetValue(calibratedDisplacement / elapsed, "CalDisplacementRate");
    // The elapsed time cancels, so this is displacement over length; a track that never turns back
    // gives about 1.
    trackObject.SetValue((displacement / elapsed) / (length / elapsed), "MeanderingIndex");
}
