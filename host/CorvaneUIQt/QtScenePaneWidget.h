#pragma once
// The 3D pane of an image view window (a compatibility-profile GL context):
// the volume's maximum-intensity projection on the dataset's back plane, the
// dataset's box, and the view's feedback root, lit. Drag to rotate, wheel to zoom.
#include <QImage>
#include <QOpenGLWidget>

class QtImageViewWidget;

class QtScenePaneWidget : public QOpenGLWidget {
public:
    QtScenePaneWidget(QtImageViewWidget& owner, QWidget* parent);
    ~QtScenePaneWidget() override;

    // The projection shown, made again at the next paint.
    void InvalidateProjection() { itsProjectionValid = false; }
    bool HasGL() const { return itsHasGL; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage MakeProjection() const;

    QtImageViewWidget& itsOwner;
    bool itsHasGL = false;
    bool itsProjectionValid = false;
    unsigned int itsTexture = 0;
    float itsYaw = -30.0f, itsPitch = 35.0f, itsZoom = 1.0f;
    QPoint itsDragStart;
};
