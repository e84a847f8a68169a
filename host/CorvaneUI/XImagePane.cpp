/*
 * Maps between voxel, pane and canvas coordinates for one plane, and keeps the pane's side of the
 * overlay ownership link. AddOverlay and RemoveOverlay update both the pane's list and the
 * overlay's owners, so the two lists mirror each other. The destructor only clears the overlay
 * side. Refresh counts requests and forwards each one to the handler the window sets.
 */
#include "XImagePane.h"

#include <algorithm>
#include <cmath>

#include "XImageOverlay.h"

XImagePane::~XImagePane() {
    for (XImageOverlay* overlay : std::vector<XImageOverlay*>(itsOverlays)) overlay->RemoveOwner(this);
}

XPointF XImagePane::Translate3DTo2D(const X3DPoint& p) const {
    switch (itsPlane) {
    case Plane::kXY: return {float(p.x), float(p.y)};
    case Plane::kXZ: return {float(p.x), float(p.z)};
    // YZ puts z across and y down; e.g. voxel (4,5,6) becomes pane (6,5).
    default: return {float(p.z), float(p.y)};
    }
}

X3DPoint XImagePane::Translate2DTo3D(SInt32 u, SInt32 v, SInt32 plane) const {
    switch (itsPlane) {
    case Plane::kXY: return {u, v, plane};
    case Plane::kXZ: return {u, plane, v};
    // This is the inverse of the YZ case: u is z, v is y, and plane supplies x.
    default: return {plane, v, u};
    }
}

void XImagePane::SetTransform(float zoom, XPointF origin) {
    // A zoom that is not above 0 (NaN included) is ignored and the earlier zoom is kept. The
    // origin is always set.
    if (zoom > 0) itsZoom = zoom;
    itsOrigin = origin;
}

void XImagePane::SetAspect(float u, float v) {
    if (u > 0 && v > 0 && std::isfinite(u) && std::isfinite(v)) itsAspect = {u, v};
}

XPointF XImagePane::PaneToCanvas(XPointF pane) const {
    // E.g. zoom 2, aspect (1, 3) and origin (10, 0) map pane (12, 1) to canvas (4, 6).
    return {(pane.x - itsOrigin.x) * itsZoom * itsAspect.x, (pane.y - itsOrigin.y) * itsZoom * itsAspect.y};
}

XPointF XImagePane::CanvasToPane(XPointF canvas) const {
    return {canvas.x / (itsZoom * itsAspect.x) + itsOrigin.x, canvas.y / (itsZoom * itsAspect.y) + itsOrigin.y};
}

XPointF XImagePane::VoxelCentreToCanvas(const X3DPoint& point) const {
    XPointF p = Translate3DTo2D(point);
    // Half a voxel is added so that the point is the voxel's middle, not its corner.
    return PaneToCanvas({p.x + 0.5f, p.y + 0.5f});
}

XRect XImagePane::PaneRectToCanvas(const XRect& pane) const {
    XPointF a = PaneToCanvas({float(pane.itsLeft), float(pane.itsTop)});
    XPointF b = PaneToCanvas({float(pane.itsRight), float(pane.itsBottom)});
    // Each corner is mapped and rounded on its own, so pane rectangles that share an edge also
    // share their canvas edge.
    return XRect{SInt32(std::lround(a.x)), SInt32(std::lround(a.y)), SInt32(std::lround(b.x)),
                 SInt32(std::lround(b.y))};
}

void XImagePane::AddOverlay(XImageOverlay* overlay, bool refresh) {
    if (!overlay) return;
    // Adding an overlay twice keeps one entry, but a repaint is still requested when asked for.
    if (std::find(itsOverlays.begin(), itsOverlays.end(), overlay) == itsOverlays.end()) {
        itsOverlays.push_back(overlay);
        overlay->AddOwner(this);
    }
    if (refresh) Refresh(false);
}

bool XImagePane::RemoveOverlay(XImageOverlay* overlay, bool refresh) {
    auto it = std::find(itsOverlays.begin(), itsOverlays.end(), overlay);
    if (it == itsOverlays.end()) return false;
    itsOverlays.erase(it);
    overlay->RemoveOwner(this);
    if (refresh) Refresh(false);
    return true;
}

void XImagePane::DrawOverlays(XGC& gc) {
    for (XImageOverlay* overlay : itsOverlays) overlay->Draw(*this, gc);
}

void XImagePane::Refresh(bool now) {
    ++itsRefreshCount;
    if (itsRefreshHandler) itsRefreshHandler(now);
}
