#pragma once
// A canvas that draws into an ARGB picture in memory, for offscreen
// drawing and for checking pixels. Drawing is aliased whatever the
// anti-alias setting. Text has no font here: each character is painted as
// a block in its cell of the fixed-pitch metrics, and every text drawn is
// also kept (text, rectangle, format, colour) for whoever checks it.
#include <vector>

#include "XFixedTextMetrics.h"
#include "XGC.h"

class XImageGC : public XGC {
public:
    struct DrawnText {
        XString itsText;
        XRect itsRect;
        UInt32 itsFormat = 0;
        UInt32 itsColour = 0;
    };

    XImageGC(SInt32 width, SInt32 height, UInt32 background = kWhite);

    SInt32 GetWidth() const { return itsWidth; }
    SInt32 GetHeight() const { return itsHeight; }
    // A pixel (0 outside the canvas).
    UInt32 GetPixel(SInt32 x, SInt32 y) const;
    const std::vector<UInt32>& GetPixels() const { return itsPixels; }
    const std::vector<DrawnText>& GetTexts() const { return itsTexts; }
    bool IsAntiAlias() const { return itsAntiAlias; }

    void FillRect(const XRect& rect, UInt32 argb) override;
    void DrawText(const XString& text, const XRect& rect, UInt32 format) override;
    void SetTextColour(UInt32 argb) override { itsTextColour = argb; }
    void SetFont(Font font) override {}
    const XTextMetrics& GetMetrics() const override { return itsMetrics; }

    void SetStrokeColour(UInt32 argb) override { itsStroke = argb; }
    void SetFillColour(UInt32 argb) override { itsFill = argb; }
    void SetAntiAlias(bool on) override { itsAntiAlias = on; }
    void FrameRect(const XRect& rect) override;
    void DrawLine(XPointF from, XPointF to) override;
    void FillPath(const std::vector<XPointF>& polygon) override;
    void DrawImage(const XARGB32Image& image, const XRectF& destination, float opacity) override;

    // `argb` blended over the pixel at `opacity` times its alpha.
    void BlendPixel(SInt32 x, SInt32 y, UInt32 argb, float opacity = 1.0f);

private:
    SInt32 itsWidth;
    SInt32 itsHeight;
    std::vector<UInt32> itsPixels;
    std::vector<DrawnText> itsTexts;
    XFixedTextMetrics itsMetrics;
    UInt32 itsTextColour = kBlack;
    UInt32 itsStroke = kBlack;
    UInt32 itsFill = kBlack;
    bool itsAntiAlias = false;
};
