/*
 * Draws XGC primitives with a borrowed QPainter. Text, stroke and fill colours are kept as members
 * and applied on each call, because text, frames and lines all share the painter's one pen. Images
 * are drawn with their opacity inside a save/restore pair.
 */
#include "QtGC.h"

#include <QImage>
#include <QPainterPath>

#include "QtText.h"

QtGC::QtGC(QPainter& painter, const QFont& font) : itsPainter(painter), itsMetrics(font) { itsPainter.setFont(font); }

void QtGC::FillRect(const XRect& rect, UInt32 argb) {
    itsPainter.fillRect(QRect(rect.itsLeft, rect.itsTop, rect.GetWidth(), rect.GetHeight()), QColor::fromRgba(argb));
}

void QtGC::DrawText(const XString& text, const XRect& rect, UInt32 format) {
    // All text is drawn on a single line and without elision, unlike in QtDrawContext.
    int flags = Qt::TextSingleLine;
    switch (format & kTextHorizontalMask) {
    case kTextCentre: flags |= Qt::AlignHCenter; break;
    case kTextRight: flags |= Qt::AlignRight; break;
    default: flags |= Qt::AlignLeft; break;
    }
    flags |= (format & kTextVCentre) ? Qt::AlignVCenter : Qt::AlignTop;
    // The pen is set again because FrameRect and DrawLine leave the stroke colour on it.
    itsPainter.setPen(itsText);
    itsPainter.drawText(QRect(rect.itsLeft, rect.itsTop, rect.GetWidth(), rect.GetHeight()), flags, ToQString(text));
}

void QtGC::FrameRect(const XRect& rect) {
    if (rect.IsEmpty()) return;
    itsPainter.setPen(QPen(itsStroke, 1));
    itsPainter.setBrush(Qt::NoBrush);
    // A one-pixel frame inside the rectangle: the pen runs through the pixel centres.
    itsPainter.drawRect(QRectF(rect.itsLeft + 0.5, rect.itsTop + 0.5, rect.GetWidth() - 1, rect.GetHeight() - 1));
}

void QtGC::DrawLine(XPointF from, XPointF to) {
    itsPainter.setPen(QPen(itsStroke, 1));
    itsPainter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void QtGC::FillPath(const std::vector<XPointF>& polygon) {
    // Fewer than three points enclose no area, so nothing is drawn.
    if (polygon.size() < 3) return;
    QPainterPath path(QPointF(polygon[0].x, polygon[0].y));
    for (size_t i = 1; i < polygon.size(); ++i) path.lineTo(polygon[i].x, polygon[i].y);
    path.closeSubpath();
    itsPainter.fillPath(path, itsFill);
}

void QtGC::DrawImage(const XARGB32Image& image, const XRectF& destination, float opacity) {
    if (image.IsEmpty() || opacity <= 0) return;
    const XRect& b = image.GetBounds();
    // This QImage wraps the pixel buffer without copying it, so the image must stay alive while
    // drawImage runs. The stride of width times 4 assumes tightly packed rows.
    const QImage picture(reinterpret_cast<const uchar*>(image.GetPixels().data()), b.GetWidth(), b.GetHeight(),
                         b.GetWidth() * 4, QImage::Format_ARGB32);
    // Save and restore keep the opacity and the scaling hint from leaking into later drawing.
    itsPainter.save();
    itsPainter.setOpacity(opacity);
    // Nearest-neighbour scaling keeps magnified voxels as sharp blocks.
    itsPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    itsPainter.drawImage(QRectF(destination.itsLeft, destination.itsTop, destination.itsRight - destination.itsLeft,
                                destination.itsBottom - destination.itsTop),
                         picture);
    itsPainter.restore();
}
