#pragma once
// A line, polyline or track object on one image pane, in its polyline's
// colour: node squares when the style marks nodes, its lines with arrows as
// the style asks, and its ID beside the last node when IDs are shown.
#include <array>

#include "X3DPolyLine.h"
#include "XImageOverlay.h"
#include "XImagePane.h"
#include "XPolyLineDisplayHelper.h"

class XPolyLineFeedbackImageOverlay : public XImageOverlay {
public:
    // The style is not owned (it is the helper's); the polyline is copied.
    XPolyLineFeedbackImageOverlay(const X3DPolyLine& polyLine, const XPolyLineDisplayHelper& style, UInt32 id)
        : itsStyle(&style), itsPolyLine(polyLine), itsID(id) {}

    // The overlays for the XY, XZ and YZ panes, in that order.
    static std::array<XImageOverlayPtr, 3> CreateOverlays(const X3DPolyLine& polyLine,
                                                          const XPolyLineDisplayHelper& style, UInt32 id);

    UInt32 GetID() const { return itsID; }
    const X3DPolyLine& GetPolyLine() const { return itsPolyLine; }

    void DrawSelf(XImagePane& pane, XGC& gc) override;

    // The arrow on the line from p1 to p2 (canvas points) for an arrow mode:
    // tip, then the two back corners; empty when the mode draws none there.
    static std::vector<XPointF> ArrowFor(XPointF p1, XPointF p2, UInt32 mode, size_t firstNodeLines);

private:
    const XPolyLineDisplayHelper* itsStyle;
    X3DPolyLine itsPolyLine;
    UInt32 itsID;
};
