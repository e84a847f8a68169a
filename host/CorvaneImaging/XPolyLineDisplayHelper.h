#pragma once
// How a polyline is drawn: whether its nodes are marked and where its lines
// carry arrows. Two styles are set up by name: measured lines and tracks.
#include "XTypes.h"

class XPolyLineDisplayHelper {
public:
    // Arrow modes: none, one in the middle of each line, the tip on each
    // line's first node, and the same only where that node ends the polyline
    // (touched by exactly one line).
    static constexpr UInt32 kNoArrows = 0;
    static constexpr UInt32 kArrowMiddle = 1;
    static constexpr UInt32 kArrowAtFirstNode = 2;
    static constexpr UInt32 kArrowAtFirstEnd = 3;

    // Measured lines: nodes marked, no arrows.
    void SetAsMeasured() {
        itsShowNodes = 1;
        itsArrowMode = kNoArrows;
    }
    // Tracks: nodes marked, an arrow in the middle of each step.
    void SetAsTrack() {
        itsShowNodes = 1;
        itsArrowMode = kArrowMiddle;
    }

    bool GetShowNodes() const { return itsShowNodes != 0; }
    void SetShowNodes(bool show) { itsShowNodes = show ? 1 : 0; }
    UInt32 GetArrowMode() const { return itsArrowMode; }
    void SetArrowMode(UInt32 mode) { itsArrowMode = mode; }

private:
    UInt8 itsShowNodes = 1;
    UInt32 itsArrowMode = kNoArrows;
};
