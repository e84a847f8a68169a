/*
 * Keeps a picture with its blend factor, traces the outline of its pixels of nonzero alpha when
 * the picture is set, and draws both onto a pane's canvas. SetImage stores the picture and then
 * rebuilds the outline, so the segments and their colour follow the picture last set; DrawSelf
 * only reads them.
 */
#include "XAlphaBlendImageOverlay.h"

#include "XImagePane.h"

void XAlphaBlendImageOverlay::SetImage(XARGB32Image image, float blendFactor) {
    itsImage = std::move(image);
    itsBlendFactor = blendFactor;
    BuildOutline();
}

void XAlphaBlendImageOverlay::BuildOutline() {
    itsOutline.clear();
    const XRect& b = itsImage.GetBounds();
    // Clearing comes before this check so an empty picture leaves no old segments behind.
    if (itsImage.IsEmpty()) return;
    // Pixels outside the bounds count as unset, so the scans can look one row or column past the
    // edge.
    auto set = [&](SInt32 u, SInt32 v) { return b.Contains(u, v) && (itsImage.GetPixel(u, v) >> 24) != 0; };
    bool coloured = false;
    // Edges between a set pixel and an unset one, joined along rows and columns.
    for (SInt32 v = b.itsTop; v <= b.itsBottom; ++v)
        for (SInt32 u = b.itsLeft; u < b.itsRight;) {
            // Row v scans the edge between pixel rows v - 1 and v, up to itsBottom so the bottom
            // edge is included; where the two differ, a run grows while the edge goes on, e.g. a
            // shape three pixels wide gets one top segment from u to u + 3.
            if (set(u, v) == set(u, v - 1)) { ++u; continue; }
            // Records which side is set so a run breaks where the inside flips from one side to
            // the other.
            const bool below = set(u, v);
            SInt32 end = u + 1;
            while (end < b.itsRight && set(end, v) != set(end, v - 1) && set(end, v) == below) ++end;
            itsOutline.push_back({{float(u), float(v)}, {float(end), float(v)}});
            u = end;
        }
    for (SInt32 u = b.itsLeft; u <= b.itsRight; ++u)
        for (SInt32 v = b.itsTop; v < b.itsBottom;) {
            if (set(u, v) == set(u - 1, v)) { ++v; continue; }
            const bool right = set(u, v);
            SInt32 end = v + 1;
            while (end < b.itsBottom && set(u, end) != set(u - 1, end) && set(u, end) == right) ++end;
            itsOutline.push_back({{float(u), float(v)}, {float(u), float(end)}});
            v = end;
        }
    // The outline colour is the first pixel of nonzero alpha made opaque; an all-transparent
    // picture keeps the previous colour.
    for (UInt32 pixel : itsImage.GetPixels())
        if (!coloured && (pixel >> 24) != 0) itsOutlineColour = pixel | 0xFF000000u, coloured = true;
}

void XAlphaBlendImageOverlay::DrawSelf(XImagePane& pane, XGC& gc) {
    if (itsImage.IsEmpty()) return;
    const XRect& b = itsImage.GetBounds();
    // A factor of 0 or below skips the picture but still lets the outline draw.
    if (itsBlendFactor > 0.0f) {
        XPointF a = pane.PaneToCanvas({float(b.itsLeft), float(b.itsTop)});
        XPointF c = pane.PaneToCanvas({float(b.itsRight), float(b.itsBottom)});
        gc.DrawImage(itsImage, XRectF{a.x, a.y, c.x, c.y}, itsBlendFactor);
    }
    if (!itsDrawOutline) return;
    gc.SetStrokeColour(itsOutlineColour);
    // A pane edge at u is drawn on the canvas pixel that starts there; the
    // far ends of a segment stop one pixel short so that runs do not overlap.
    for (const Segment& s : itsOutline) {
        XPointF from = pane.PaneToCanvas(s.itsFrom), to = pane.PaneToCanvas(s.itsTo);
        if (from.y == to.y) to.x -= 1.0f;
        else to.y -= 1.0f;
        gc.DrawLine(from, to);
    }
}
