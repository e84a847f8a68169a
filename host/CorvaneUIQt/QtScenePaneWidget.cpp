/*
 * Draws the 3D pane of an image view with fixed-function OpenGL 1.1 calls. initializeGL decides
 * once whether drawing is possible. paintGL sets up an orthographic camera around the dataset,
 * then draws a maximum-intensity projection texture, the dataset's box and the view's lit
 * feedback. The texture is rebuilt only after InvalidateProjection. Mouse drags change yaw and
 * pitch, the wheel changes zoom, and each of these asks for a repaint.
 */
#include "QtScenePaneWidget.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <cmath>

#include "QtImageViewWidget.h"
#include "XGLEntryPoints.h"
#include "XImageView.h"

QtScenePaneWidget::QtScenePaneWidget(QtImageViewWidget& owner, QWidget* parent)
    : QOpenGLWidget(parent), itsOwner(owner) {
    // A compatibility profile keeps the fixed-function calls (glBegin, matrices, lighting)
    // working, and a depth buffer is needed for GL_DEPTH_TEST.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    setMinimumSize(120, 120);
    setObjectName(QStringLiteral("pane3D"));
}

QtScenePaneWidget::~QtScenePaneWidget() {
    // The texture is deleted only if one was made and a context still exists; makeCurrent is
    // needed because GL calls act on the current context.
    if (itsTexture && context()) {
        makeCurrent();
        if (auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context())) gl->glDeleteTextures(1, &itsTexture);
        doneCurrent();
    }
}

void QtScenePaneWidget::initializeGL() {
    QOpenGLContext* gl = context();
    // itsHasGL is true only with a context, resolved entry points and OpenGL 1.1 functions;
    // otherwise paintGL returns before drawing.
    itsHasGL = gl && XGLResolveEntryPoints([gl](const char* name) {
                   return reinterpret_cast<void*>(gl->getProcAddress(name));
               }) && QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(gl);
}

QImage QtScenePaneWidget::MakeProjection() const {
    const X3DRect b = itsOwner.GetView().GetDatasetBounds();
    // The maximum along z of each (x, y): the projection the texture shows.
    const QImage image = itsOwner.ComposeChannels(b.GetWidth(), b.GetHeight(), [&](const XVolume& volume, int x, int y) {
        double peak = -std::numeric_limits<double>::infinity();
        // Runs from itsFront up to but not including itsBack, reading the volume at the bounds'
        // offset.
        for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
            peak = std::max(peak, volume.GetValue(b.itsLeft + x, b.itsTop + y, z));
        return peak;
    });
    return image.convertToFormat(QImage::Format_RGBA8888);
}

void QtScenePaneWidget::paintGL() {
    auto* gl = itsHasGL ? QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context()) : nullptr;
    if (!gl) return;
    XImageView& view = itsOwner.GetView();
    const X3DRect b = view.GetDatasetBounds();
    double cx = 1, cy = 1, cz = 1;
    view.GetCalibration(cx, cy, cz);
    // z is stretched by the ratio of z to x calibration. Example: cx 0.5 and cz 2 give zScale 4.
    const float zScale = cx > 0 ? float(cz / cx) : 1.0f;
    const float w = float(b.GetWidth()), h = float(b.GetHeight()), d = float(b.GetDepth()) * zScale;
    // Half the box diagonal, divided by zoom, so the whole box fits at any angle. Example: 200×100
    // with depth 10 and zScale 4 gives d 40, a radius of about 113.6 at zoom 1, and about 56.8 at
    // zoom 2.
    const float radius = std::max(0.5f * std::sqrt(w * w + h * h + d * d), 1.0f) / itsZoom;
    const float ratio = float(std::max(width(), 1)) / float(std::max(height(), 1));

    gl->glViewport(0, 0, int(width() * devicePixelRatio()), int(height() * devicePixelRatio()));
    gl->glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    // Width is scaled by the aspect ratio, and depth spans ±4 radius, so rotated geometry is never
    // clipped.
    gl->glOrtho(-radius * ratio, radius * ratio, -radius, radius, -4 * radius, 4 * radius);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glRotatef(itsPitch, 1, 0, 0);
    gl->glRotatef(itsYaw, 0, 1, 0);
    // Image rows run down the screen: y is flipped; z is scaled by the calibration.
    gl->glScalef(1.0f, -1.0f, zScale);
    // Applied first to each vertex: the box centre moves to the origin, then y is flipped, z
    // scaled and the result rotated.
    gl->glTranslatef(-(float(b.itsLeft) + w / 2), -(float(b.itsTop) + h / 2), -(float(b.itsFront) + float(b.GetDepth()) / 2));

    // The maximum-intensity projection on the back plane.
    if (!itsProjectionValid) {
        const QImage projection = MakeProjection();
        // The texture name is made once and reused, with new contents each time the projection is
        // rebuilt.
        if (!itsTexture) gl->glGenTextures(1, &itsTexture);
        gl->glBindTexture(GL_TEXTURE_2D, itsTexture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, projection.width(), projection.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, projection.constBits());
        itsProjectionValid = true;
    }
    gl->glDisable(GL_LIGHTING);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_TEXTURE_2D);
    gl->glBindTexture(GL_TEXTURE_2D, itsTexture);
    gl->glColor4f(1, 1, 1, 1);
    // The textured quad lies in the itsFront z plane, with image row 0 at itsTop.
    const float x0 = float(b.itsLeft), y0 = float(b.itsTop), z0 = float(b.itsFront);
    const float x1 = float(b.itsRight), y1 = float(b.itsBottom), z1 = float(b.itsBack);
    gl->glBegin(GL_QUADS);
    gl->glTexCoord2f(0, 0), gl->glVertex3f(x0, y0, z0);
    gl->glTexCoord2f(1, 0), gl->glVertex3f(x1, y0, z0);
    gl->glTexCoord2f(1, 1), gl->glVertex3f(x1, y1, z0);
    gl->glTexCoord2f(0, 1), gl->glVertex3f(x0, y1, z0);
    gl->glEnd();
    gl->glDisable(GL_TEXTURE_2D);

    // The dataset's box.
    gl->glColor4f(0.6f, 0.6f, 0.6f, 1);
    gl->glBegin(GL_LINES);
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
    // The four combinations of two values give each of the 12 edges once: four along x, four along
    // y, four along z.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            gl->glVertex3f(x0, ys[i], zs[j]), gl->glVertex3f(x1, ys[i], zs[j]);
            gl->glVertex3f(xs[i], y0, zs[j]), gl->glVertex3f(xs[i], y1, zs[j]);
            gl->glVertex3f(xs[i], ys[j], z0), gl->glVertex3f(xs[i], ys[j], z1);
        }
    gl->glEnd();

    // The feedback, lit, in the colours its attachments set.
    const GLfloat light[4] = {0.3f, -0.5f, 1.0f, 0.0f};
    gl->glEnable(GL_LIGHTING);
    gl->glEnable(GL_LIGHT0);
    gl->glLightfv(GL_LIGHT0, GL_POSITION, light);
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl->glEnable(GL_NORMALIZE);
    view.GetFeedbackRoot()->Render();
    gl->glDisable(GL_LIGHTING);
}

void QtScenePaneWidget::mousePressEvent(QMouseEvent* event) { itsDragStart = event->pos(); }

void QtScenePaneWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint moved = event->pos() - itsDragStart;
    itsDragStart = event->pos();
    itsYaw += float(moved.x()) * 0.5f;
    // Half a degree per pixel: dragging 20 pixels right turns yaw by 10 degrees. Pitch stops at
    // ±89, so the view never passes over the top.
    itsPitch = std::clamp(itsPitch + float(moved.y()) * 0.5f, -89.0f, 89.0f);
    update();
}

void QtScenePaneWidget::wheelEvent(QWheelEvent* event) {
    // A standard wheel notch reports 120, so each notch multiplies zoom by 1.2; two notches from 1
    // give 1.44. Zoom stays between 0.2 and 20.
    itsZoom = std::clamp(itsZoom * std::pow(1.2f, float(event->angleDelta().y()) / 120.0f), 0.2f, 20.0f);
    update();
}
