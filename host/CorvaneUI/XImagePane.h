#pragma once
// One 2D pane of a volume display: a plane through the volume (XY, XZ or
// YZ) shown at a zoom and pan, with overlays drawn over it. Pane
// coordinates (u, v): XY (x, y), XZ (x, z), YZ (z, y); voxel (u, v) covers
// u .. u + 1, v .. v + 1. Canvas = (pane - origin) * zoom * aspect, where the
// aspect (per pane axis, 1 by default) shows voxels that are longer along one
// axis, such as the z of a calibrated stack, at their true proportions.
#include <functional>
#include <vector>

#include "X3DPoint.h"
#include "XGC.h"

class XImageOverlay;

class XImagePane {
public:
    enum class Plane { kXY, kXZ, kYZ };

    explicit XImagePane(Plane plane) : itsPlane(plane) {}
    ~XImagePane();
    XImagePane(const XImagePane&) = delete;
    XImagePane& operator=(const XImagePane&) = delete;

    Plane GetPlane() const { return itsPlane; }
    // The pane position of a voxel position.
    XPointF Translate3DTo2D(const X3DPoint& point) const;
    // The voxel position of a pane position, with the plane's own axis taken from `plane`.
    X3DPoint Translate2DTo3D(SInt32 u, SInt32 v, SInt32 plane) const;

    // Zoom (canvas pixels per voxel, above 0) and the pane point shown at the canvas origin.
    void SetTransform(float zoom, XPointF origin);
    float GetZoom() const { return itsZoom; }
    // Canvas length of a voxel along u and along v, relative to the zoom (above 0).
    void SetAspect(float u, float v);
    XPointF GetAspect() const { return itsAspect; }
    XPointF GetOrigin() const { return itsOrigin; }
    XPointF PaneToCanvas(XPointF pane) const;
    XPointF CanvasToPane(XPointF canvas) const;
    // The canvas point of a voxel's centre.
    XPointF VoxelCentreToCanvas(const X3DPoint& point) const;
    // The canvas rectangle of a pane rectangle, rounded to whole pixels.
    XRect PaneRectToCanvas(const XRect& pane) const;

    // The pane becomes one of the overlay's owners; `refresh` asks for a repaint.
    void AddOverlay(XImageOverlay* overlay, bool refresh);
    // False when the pane does not hold the overlay.
    bool RemoveOverlay(XImageOverlay* overlay, bool refresh);
    const std::vector<XImageOverlay*>& GetOverlays() const { return itsOverlays; }
    // Draws every overlay, in the order they were added.
    void DrawOverlays(XGC& gc);

    // Asks the pane's window to repaint (`now`: at once).
    void Refresh(bool now);
    void SetRefreshHandler(std::function<void(bool now)> handler) { itsRefreshHandler = std::move(handler); }
    UInt32 GetRefreshCount() const { return itsRefreshCount; }

private:
    Plane itsPlane;
    float itsZoom = 1.0f;
    XPointF itsAspect{1.0f, 1.0f};
    XPointF itsOrigin;
    std::vector<XImageOverlay*> itsOverlays;
    std::function<void(bool)> itsRefreshHandler;
    UInt32 itsRefreshCount = 0;
};
