/*
 * Paints one 2D pane. Each paint recomputes the pane's zoom and offset from the widget size, the
 * calibration aspect, the user zoom and the pan. It then composes the plane at the cursor's depth
 * through the owner and draws the cursor cross and the pane's overlays. A left press maps the
 * position back through the same transform to a voxel for the owner. Drags and the wheel only
 * change itsPan or itsZoom and request a repaint.
 */
#include "QtImagePaneWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "QtGC.h"
#include "QtImageViewWidget.h"
#include "XImageView.h"

namespace {
// The plane position of the cursor for a pane.
SInt32 PlaneOf(const XImagePane& pane, const X3DPoint& cursor) {
    // This returns the cursor coordinate perpendicular to the pane; the default case serves the YZ
    // pane.
    switch (pane.GetPlane()) {
    case XImagePane::Plane::kXY: return cursor.z;
    case XImagePane::Plane::kXZ: return cursor.y;
    default: return cursor.x;
    }
}
}  // namespace

QtImagePaneWidget::QtImagePaneWidget(QtImageViewWidget& owner, XImagePane& pane, QWidget* parent)
    : QWidget(parent), itsOwner(owner), itsPane(pane) {
    setMinimumSize(120, 120);
    // With tracking off, move events arrive only while a button is held.
    setMouseTracking(false);
    setObjectName(pane.GetPlane() == XImagePane::Plane::kXY   ? QStringLiteral("paneXY")
                  : pane.GetPlane() == XImagePane::Plane::kXZ ? QStringLiteral("paneXZ")
                                                               : QStringLiteral("paneYZ"));
}

QtImagePaneWidget::~QtImagePaneWidget() = default;

QSize QtImagePaneWidget::GetPlaneSize() const {
    const X3DRect b = itsOwner.GetView().GetDatasetBounds();
    // The dataset's extents pass through the pane's 3D-to-2D mapping to give its u and v sizes,
    // truncated to whole voxels.
    const XPointF size = itsPane.Translate3DTo2D({b.GetWidth(), b.GetHeight(), b.GetDepth()});
    return QSize(int(size.x), int(size.y));
}

QImage QtImagePaneWidget::MakePlane() const {
    const QSize size = GetPlaneSize();
    const SInt32 plane = PlaneOf(itsPane, itsOwner.GetView().GetCursor());
    return itsOwner.ComposeChannels(size.width(), size.height(), [&](const XVolume& volume, int u, int v) {
        const X3DPoint p = itsPane.Translate2DTo3D(u, v, plane);
        // Each pane pixel is sampled at the voxel it maps to in the cursor's plane.
        return volume.GetValue(p.x, p.y, p.z);
    });
}

// Voxel proportions of the pane from the calibration: an XY pane shows x
// against y, XZ x against z and YZ z against y, each relative to its shorter
// axis, so that anisotropic stacks are not squashed in z. Bounded, so that a
// wild calibration cannot make a pane a line.
XPointF QtImagePaneWidget::GetAspect() const {
    double x = 1, y = 1, z = 1;
    itsOwner.GetView().GetCalibration(x, y, z);
    // A non-finite or non-positive calibration value counts as 1.
    auto valid = [](double c) { return std::isfinite(c) && c > 0 ? c : 1.0; };
    x = valid(x), y = valid(y), z = valid(z);
    double u = x, v = y;
    if (itsPane.GetPlane() == XImagePane::Plane::kXZ) v = z;
    else if (itsPane.GetPlane() == XImagePane::Plane::kYZ) u = z, v = y;
    const double shorter = std::min(u, v);
    // For example, with x = y = 0.2 and z = 1, an XZ pane gets u = 0.2 and v = 1, so shorter = 0.2
    // and the aspect is (1, 5).
    return {float(std::clamp(u / shorter, 1.0, 20.0)), float(std::clamp(v / shorter, 1.0, 20.0))};
}

void QtImagePaneWidget::UpdateTransform() {
    const QSize size = GetPlaneSize();
    if (size.isEmpty()) return;
    const XPointF aspect = GetAspect();
    itsPane.SetAspect(aspect.x, aspect.y);
    const float shownWidth = float(size.width()) * aspect.x, shownHeight = float(size.height()) * aspect.y;
    // For example, a 100 x 50 plane with aspect (1, 1) in a 300 x 200 widget gives fit = min(3, 4)
    // = 3. At itsZoom 1 that yields left = 0 and top = (200 - 150) / 2 = 25.
    const float fit = std::min(float(width()) / shownWidth, float(height()) / shownHeight);
    const float zoom = fit * itsZoom;
    // Centred, then panned.
    const float left = (float(width()) - zoom * shownWidth) / 2.0f + itsPan.x;
    const float top = (float(height()) - zoom * shownHeight) / 2.0f + itsPan.y;
    // The offset given to the pane is the negated canvas origin, converted to pane units
    // separately on each axis.
    itsPane.SetTransform(zoom, {-left / (zoom * aspect.x), -top / (zoom * aspect.y)});
}

void QtImagePaneWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The transform is refreshed on every paint because the widget size or calibration may have
    // changed since the last one.
    UpdateTransform();
    const QSize size = GetPlaneSize();
    // With an empty dataset only the black background remains.
    if (size.isEmpty()) return;
    const XPointF a = itsPane.PaneToCanvas({0, 0});
    const XPointF b = itsPane.PaneToCanvas({float(size.width()), float(size.height())});
    painter.drawImage(QRectF(a.x, a.y, b.x - a.x, b.y - a.y), MakePlane());
    // The cursor: the two other planes through it.
    const XPointF c = itsPane.VoxelCentreToCanvas(itsOwner.GetView().GetCursor());
    painter.setPen(QPen(QColor(255, 255, 0, 140), 1, Qt::DashLine));
    painter.drawLine(QPointF(a.x, c.y), QPointF(b.x, c.y));
    painter.drawLine(QPointF(c.x, a.y), QPointF(c.x, b.y));
    QtGC gc(painter, font());
    itsPane.DrawOverlays(gc);
}

void QtImagePaneWidget::mousePressEvent(QMouseEvent* event) {
    itsDragStart = event->pos();
    itsPanStart = itsPan;
    // The drag start is recorded for every button so a later right or middle drag pans from here;
    // only the left button picks a voxel.
    if (event->button() != Qt::LeftButton) return;
    UpdateTransform();
    const XPointF p = itsPane.CanvasToPane({float(event->position().x()), float(event->position().y())});
    const QSize size = GetPlaneSize();
    // A click outside the plane's area is ignored.
    if (p.x < 0 || p.y < 0 || p.x >= float(size.width()) || p.y >= float(size.height())) return;
    const X3DPoint voxel =
        itsPane.Translate2DTo3D(SInt32(p.x), SInt32(p.y), PlaneOf(itsPane, itsOwner.GetView().GetCursor()));
    itsOwner.VoxelClicked(voxel, event->modifiers() & Qt::ControlModifier);
}

void QtImagePaneWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & (Qt::RightButton | Qt::MiddleButton))) return;
    const QPoint moved = event->pos() - itsDragStart;
    // The pan is the pan at press time plus the total mouse displacement, not a sum of small
    // steps.
    itsPan = {itsPanStart.x + float(moved.x()), itsPanStart.y + float(moved.y())};
    update();
}

void QtImagePaneWidget::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units and multiplies the zoom by 1.25. For example, two notches up
    // give a factor of 1.5625, always kept within 0.25 to 64.
    const float steps = float(event->angleDelta().y()) / 120.0f;
    itsZoom = std::clamp(itsZoom * std::pow(1.25f, steps), 0.25f, 64.0f);
    update();
}
