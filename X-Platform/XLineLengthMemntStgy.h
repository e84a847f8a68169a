#pragma once
// Lengths of a line object (polyline or track): the sum of all its segments
// and, for a branched line, its longest simple path.
#include "X3DPolyLine.h"
#include "XMeasurementStrategy.h"

class XLineLengthMemntStgy : public XMeasurementStrategy {
public:
    static constexpr UInt32 kID = 2;

    XLineLengthMemntStgy() : XMeasurementStrategy(kSourceDataTrack | kSourceDataPolyLine) {}

    XString GetName() const override { return "Line Length"; }
    UInt32 GetID() const override { return kID; }
    // The object must be a line object (std::bad_cast otherwise). Writes
    // "Total Length" and "Total Calibrated Length", and for a line with a
    // branch point "Longest Length" and "Calibrated Longest Length". The
    // longest path runs under progress; Ctrl-C ends it with
    // XException(kErrInterrupted) before those two are written.
    void Measure(XMeasurementObject& object, const XMeasurementContext& context) override;

    // The longest simple path starting at the node with list index `start`,
    // segments weighted by the calibration (X, Y, Z). The search is exhaustive;
    // it checks for Ctrl-C as it goes (XException(kErrInterrupted)).
    static double LongestPathFrom(const X3DPolyLine& line, size_t start, double X, double Y, double Z);
};
