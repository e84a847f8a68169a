#pragma once
// A region object on one image pane: its planar projection in its colour,
// blended at the feedback opacity (0 when objects are not shown), its
// outline when outlines are shown, and its ID in a label inside the top-right
// corner of its bounding rectangle. The options are read at every repaint.
#include <array>

#include "X3DRegion.h"
#include "XARGB32Colour.h"
#include "XAlphaBlendImageOverlay.h"
#include "XImagePane.h"

class XRegionFeedbackImageOverlay : public XAlphaBlendImageOverlay {
public:
    // The label frame is drawn in the colour scaled by 0.5.
    XRegionFeedbackImageOverlay(UInt32 id, const XARGB32Colour& colour);

    // The overlays of a region for the XY, XZ and YZ panes, in that order.
    static std::array<XImageOverlayPtr, 3> CreateOverlays(const X3DRegion& region, UInt32 id,
                                                          const XARGB32Colour& colour, double opacity);
    // The region's projection onto a plane's pane coordinates, in the colour.
    static XARGB32Image ProjectRegion(const X3DRegion& region, XImagePane::Plane plane, const XARGB32Colour& colour);

    UInt32 GetID() const { return itsID; }
    const XARGB32Colour& GetLabelColour() const { return itsLabelColour; }

    void DrawSelf(XImagePane& pane, XGC& gc) override;

private:
    XARGB32Colour itsLabelColour;
    UInt32 itsID;
};
