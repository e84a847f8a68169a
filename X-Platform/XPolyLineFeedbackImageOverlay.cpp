/*
 * Draws a polyline measurement on one image pane. CreateOverlays makes three overlays from the
 * same arguments, each copying the polyline and pointing at the shared style. DrawSelf maps node
 * points to canvas coordinates through the pane. It then draws node squares, each line with an
 * arrow from ArrowFor when the style's mode asks for one, and finally an ID label beside the last
 * node.
 */
#include "XPolyLineFeedbackImageOverlay.h"

#include <cmath>
#include <string>

#include "XMeasureFeedbackHelper.h"

std::array<XImageOverlayPtr, 3> XPolyLineFeedbackImageOverlay::CreateOverlays(const X3DPolyLine& polyLine,
                                                                              const XPolyLineDisplayHelper& style,
                                                                              UInt32 id) {
    std::array<XImageOverlayPtr, 3> overlays;
    // Each slot gets its own overlay built from identical arguments, so each one holds its own
    // copy of the polyline.
    for (auto& overlay : overlays) overlay.reset(std::make_unique<XPolyLineFeedbackImageOverlay>(polyLine, style, id).release());
    return overlays;
}

std::vector<XPointF> XPolyLineFeedbackImageOverlay::ArrowFor(XPointF p1, XPointF p2, UInt32 mode,
                                                             size_t firstNodeLines) {
    // Middle and first-node modes put an arrow on every line; first-end mode does so only when the
    // line's first node belongs to exactly one line.
    const bool draw = mode == XPolyLineDisplayHelper::kArrowMiddle || mode == XPolyLineDisplayHelper::kArrowAtFirstNode ||
                      (mode == XPolyLineDisplayHelper::kArrowAtFirstEnd && firstNodeLines == 1);
    if (!draw) return {};
    const float dx = p1.x - p2.x, dy = p1.y - p2.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Coincident points give no direction, and the divisions below would divide by zero.
    if (length == 0.0f) return {};
    // b is half the arrow's length along the line (4 px) and n half its width across it (2 px),
    // both pointing from p2 toward p1; for p1 (10,0) and p2 (0,0), b = (4,0) and n = (0,2).
    const float bx = 4.0f * dx / length, by = 4.0f * dy / length;
    const float nx = 2.0f * dy / length, ny = 2.0f * dx / length;
    // Middle mode starts from the line's midpoint; otherwise the base sits 4 px back from p1, so
    // the tip lands exactly on p1.
    const XPointF base = mode == XPolyLineDisplayHelper::kArrowMiddle ? XPointF{p2.x + 0.5f * dx, p2.y + 0.5f * dy}
                                                                       : XPointF{p1.x - bx, p1.y - by};
    // Continuing the example in first-node mode: base (6,0) gives tip (10,0) and back corners
    // (2,-2) and (2,2), an arrow pointing at p1.
    return {{base.x + bx, base.y + by}, {base.x - bx + nx, base.y - by - ny}, {base.x - bx - nx, base.y - by + ny}};
}

void XPolyLineFeedbackImageOverlay::DrawSelf(XImagePane& pane, XGC& gc) {
    // The alpha bits are forced on, so the polyline colour's own alpha never makes the feedback
    // translucent.
    const UInt32 colour = itsPolyLine.GetColour().GetARGB32() | 0xFF000000u;
    gc.SetAntiAlias(true);
    gc.SetStrokeColour(colour);
    gc.SetFillColour(colour);
    if (itsStyle->GetShowNodes())
        for (const XPolyNode& node : itsPolyLine.GetNodes()) {
            const XPointF c = pane.VoxelCentreToCanvas(node.GetPoint());
            // Node centres are floored to whole pixels before the small square is laid around
            // them.
            const SInt32 x = SInt32(std::floor(c.x)), y = SInt32(std::floor(c.y));
            gc.FillRect(XRect{x - 2, y - 2, x + 3, y + 3}, colour);
        }
    for (const auto& line : itsPolyLine.GetLines()) {
        const XPolyNode* first = itsPolyLine.FindNode(line.itsFirst);
        const XPolyNode* second = itsPolyLine.FindNode(line.itsSecond);
        // A line that names a node the polyline cannot find is skipped rather than drawn.
        if (!first || !second) continue;
        const XPointF p1 = pane.VoxelCentreToCanvas(first->GetPoint());
        const XPointF p2 = pane.VoxelCentreToCanvas(second->GetPoint());
        gc.DrawLine(p1, p2);
        // The first node's line count matters only to the first-end arrow mode.
        std::vector<XPointF> arrow = ArrowFor(p1, p2, itsStyle->GetArrowMode(), first->GetLineCount());
        if (!arrow.empty()) gc.FillPath(arrow);
    }
    // The empty check comes before back() is taken on the node list below.
    if (!XMeasureFeedbackHelper::GetShowIDs() || itsPolyLine.IsEmpty()) return;
    // The label box is filled and framed without antialiasing, which is turned back on only for
    // the text.
    gc.SetAntiAlias(false);
    const XString text(std::to_string(itsID));
    const XSize extent = gc.GetTextExtent(text);
    const XPointF last = pane.VoxelCentreToCanvas(itsPolyLine.GetNodes().back().GetPoint());
    // The text starts 6 pixels right of the last node and is centred on it vertically; the box
    // adds 2 pixels on each side and 1 above and below.
    const SInt32 left = SInt32(std::floor(last.x)) + 6;
    const SInt32 top = SInt32(std::floor(last.y)) - extent.itsHeight / 2;
    const XRect textRect{left, top, left + extent.itsWidth, top + extent.itsHeight};
    const XRect box{textRect.itsLeft - 2, textRect.itsTop - 1, textRect.itsRight + 2, textRect.itsBottom + 1};
    gc.FillRect(box, XGC::kWhite);
    gc.SetStrokeColour(colour);
    gc.FrameRect(box);
    gc.SetFillColour(XGC::kBlack);
    gc.SetTextColour(XGC::kBlack);
    gc.SetAntiAlias(true);
    gc.DrawText(text, textRect, XDrawContext::kTextCentre | XDrawContext::kTextVCentre | XDrawContext::kTextSingleLine);
}
