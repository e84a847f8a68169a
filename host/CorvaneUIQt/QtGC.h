/*
 * QtGC borrows a caller's QPainter, which must outlive it. Its text metrics come only from the
 * font passed at construction.
 */
#pragma once
// XGC on a QPainter: image panes and their overlays drawn by Qt.
#include <QPainter>

#include "QtTextMetrics.h"
#include "XGC.h"

class QtGC : public XGC {
public:
    QtGC(QPainter& painter, const QFont& font);

    void FillRect(const XRect& rect, UInt32 argb) override;
    void DrawText(const XString& text, const XRect& rect, UInt32 format) override;
    void SetTextColour(UInt32 argb) override { itsText = QColor::fromRgba(argb); }
    // Font requests are ignored: all text uses the constructor's font, so GetMetrics stays
    // consistent with what is drawn.
    void SetFont(Font font) override {}
    const XTextMetrics& GetMetrics() const override { return itsMetrics; }

    void SetStrokeColour(UInt32 argb) override { itsStroke = QColor::fromRgba(argb); }
    void SetFillColour(UInt32 argb) override { itsFill = QColor::fromRgba(argb); }
    // The hint is set on the painter itself and persists after this QtGC is gone.
    void SetAntiAlias(bool on) override { itsPainter.setRenderHint(QPainter::Antialiasing, on); }
    void FrameRect(const XRect& rect) override;
    void DrawLine(XPointF from, XPointF to) override;
    void FillPath(const std::vector<XPointF>& polygon) override;
    void DrawImage(const XARGB32Image& image, const XRectF& destination, float opacity) override;

private:
    QPainter& itsPainter;
    QtTextMetrics itsMetrics;
    // All three colours are black until they are set.
    QColor itsText = Qt::black, itsStroke = Qt::black, itsFill = Qt::black;
};
