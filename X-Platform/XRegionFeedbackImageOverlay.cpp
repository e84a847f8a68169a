/*
 * Builds region feedback overlays. ProjectRegion flattens a 3D region onto one plane and paints
 * its voxels opaquely into an image in pane coordinates. CreateOverlays makes one overlay per
 * plane carrying that image. At each repaint, DrawSelf takes the blend factor and outline flag
 * from the feedback options and lets the alpha-blend base draw the image. It then adds an ID label
 * in the top-right corner of the image bounds.
 */
#include "XRegionFeedbackImageOverlay.h"

#include <string>

#include "XMeasureFeedbackHelper.h"

XRegionFeedbackImageOverlay::XRegionFeedbackImageOverlay(UInt32 id, const XARGB32Colour& colour)
    : itsLabelColour(colour), itsID(id) {
    itsLabelColour *= 0.5;
    SetDrawOutline(true);
}

XARGB32Image XRegionFeedbackImageOverlay::ProjectRegion(const X3DRegion& region, XImagePane::Plane plane,
                                                        const XARGB32Colour& colour) {
    // An empty region returns a default-constructed image before any merge or bounds are computed.
    if (region.IsEmpty()) return XARGB32Image();
    const X3DRegion flat = plane == XImagePane::Plane::kXY   ? region.XYMergeToRegion()
                           : plane == XImagePane::Plane::kXZ ? region.XZMergeToRegion()
                                                             : region.YZMergeToRegion();
    const X3DRect& b = flat.GetBounds();
    const XImagePane pane(plane);
    const XPointF first = pane.Translate3DTo2D(b.GetOrigin());
    // Bounds are exclusive at right, bottom and back, so the last voxel is one less on each axis.
    // Its pane point plus one then closes the image rectangle.
    const XPointF last = pane.Translate3DTo2D({b.itsRight - 1, b.itsBottom - 1, b.itsBack - 1});
    XARGB32Image image(XRect{SInt32(first.x), SInt32(first.y), SInt32(last.x) + 1, SInt32(last.y) + 1});
    // The fill is opaque; translucency comes only from the blend factor at draw time.
    const UInt32 argb = colour.GetARGB32() | 0xFF000000u;
    // Only voxels that the merged region contains are painted; other pixels are left as the image
    // was created.
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
            for (SInt32 x = b.itsLeft; x < b.itsRight; ++x)
                if (flat.Contains(x, y, z)) {
                    const XPointF p = pane.Translate3DTo2D({x, y, z});
                    image.SetPixel(SInt32(p.x), SInt32(p.y), argb);
                }
    return image;
}

std::array<XImageOverlayPtr, 3> XRegionFeedbackImageOverlay::CreateOverlays(const X3DRegion& region, UInt32 id,
                                                                            const XARGB32Colour& colour,
                                                                            double opacity) {
    std::array<XImageOverlayPtr, 3> overlays;
    const XImagePane::Plane planes[3] = {XImagePane::Plane::kXY, XImagePane::Plane::kXZ, XImagePane::Plane::kYZ};
    for (int i = 0; i < 3; ++i) {
        auto overlay = std::make_unique<XRegionFeedbackImageOverlay>(id, colour);
        // DrawSelf sets the blend factor from the feedback options at every repaint, so this
        // opacity holds only until the first draw.
        overlay->SetImage(ProjectRegion(region, planes[i], colour), float(opacity));
        overlays[i].reset(overlay.release());
    }
    return overlays;
}

void XRegionFeedbackImageOverlay::DrawSelf(XImagePane& pane, XGC& gc) {
    // Hidden objects get a zero blend factor rather than being skipped, so the outline and label
    // below still follow their own options.
    SetBlendFactor(XMeasureFeedbackHelper::GetShowObjects() ? float(XMeasureFeedbackHelper::GetFeedbackOpacity())
                                                            : 0.0f);
    SetDrawOutline(XMeasureFeedbackHelper::GetShowOutlines());
    XAlphaBlendImageOverlay::DrawSelf(pane, gc);
    if (!XMeasureFeedbackHelper::GetShowIDs() || !HasImage()) return;
    gc.SetAntiAlias(false);
    const XRect bounds = pane.PaneRectToCanvas(GetImageBounds());
    const XString text(std::to_string(itsID));
    const XSize extent = gc.GetTextExtent(text);
    XRect box = bounds;
    // The box hugs the top-right corner of the bounds: it is the text width plus 4 wide and the
    // text height plus 2 high.
    box.itsLeft = bounds.itsRight - extent.itsWidth - 4;
    box.itsBottom = bounds.itsTop + extent.itsHeight + 2;
    gc.FillRect(box, XGC::kWhite);
    // The label box and the whole bounds are both framed in the darker label colour, made opaque.
    gc.SetStrokeColour(itsLabelColour.GetARGB32() | 0xFF000000u);
    gc.FrameRect(box);
    gc.FrameRect(bounds);
    gc.SetFillColour(XGC::kBlack);
    gc.SetTextColour(XGC::kBlack);
    gc.SetAntiAlias(true);
    gc.DrawText(text, box, XDrawContext::kTextCentre | XDrawContext::kTextVCentre | XDrawContext::kTextSingleLine);
}
