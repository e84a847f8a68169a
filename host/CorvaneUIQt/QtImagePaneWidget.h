#pragma once
// One 2D pane of an image view window: the plane through the cursor in the
// channels' colours, the cursor lines and the pane's overlays. Click moves
// the cursor (and reports the voxel), the wheel zooms, a right or middle drag pans.
#include <QImage>
#include <QWidget>

#include "XImagePane.h"

class QtImageViewWidget;

class QtImagePaneWidget : public QWidget {
public:
    QtImagePaneWidget(QtImageViewWidget& owner, XImagePane& pane, QWidget* parent);
    ~QtImagePaneWidget() override;

    // The plane picture (pane coordinates), made again when the view changed.
    QImage MakePlane() const;
    // The pane's size in voxels (u, v).
    QSize GetPlaneSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Canvas proportions of a voxel along the pane's two axes, from the calibration.
    XPointF GetAspect() const;
    void UpdateTransform();

    QtImageViewWidget& itsOwner;
    XImagePane& itsPane;
    float itsZoom = 1.0f;  // times the zoom that fits
    XPointF itsPan;        // canvas pixels
    QPoint itsDragStart;
    XPointF itsPanStart;
};
