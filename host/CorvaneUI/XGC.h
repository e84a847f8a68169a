#pragma once
// The canvas image panes and their overlays draw on: besides the
// rectangles and text of XDrawContext, framed rectangles, lines and filled
// paths in a stroke and a fill colour, anti-aliasing, and images blended at
// an opacity. Coordinates are canvas pixels; a point (x, y) lies inside the
// pixel whose corner is (floor(x), floor(y)).
#include <vector>

#include "XARGB32Image.h"
#include "XDrawContext.h"

struct XPointF {
    float x = 0;
    float y = 0;
};

struct XRectF {
    float itsLeft = 0, itsTop = 0, itsRight = 0, itsBottom = 0;
};

class XGC : public XDrawContext {
public:
    static constexpr UInt32 kWhite = 0xFFFFFFFF;
    static constexpr UInt32 kBlack = 0xFF000000;

    virtual void SetStrokeColour(UInt32 argb) = 0;
    virtual void SetFillColour(UInt32 argb) = 0;
    virtual void SetAntiAlias(bool on) = 0;
    // A one-pixel frame along the inside of the rectangle, in the stroke colour.
    virtual void FrameRect(const XRect& rect) = 0;
    // A one-pixel line in the stroke colour.
    virtual void DrawLine(XPointF from, XPointF to) = 0;
    // The polygon's inside, in the fill colour.
    virtual void FillPath(const std::vector<XPointF>& polygon) = 0;
    // The image scaled onto `destination`, each pixel blended over the canvas
    // at `opacity` times its own alpha (pixels of alpha 0 leave it unchanged).
    virtual void DrawImage(const XARGB32Image& image, const XRectF& destination, float opacity) = 0;
};
