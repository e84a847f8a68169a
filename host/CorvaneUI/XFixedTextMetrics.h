#pragma once
// Text metrics of a fixed-pitch font: every byte is one character cell wide.
#include "XTextMetrics.h"

class XFixedTextMetrics : public XTextMetrics {
public:
    static constexpr SInt32 kDefaultCharWidth = 7;
    static constexpr SInt32 kDefaultLineHeight = 16;

    explicit XFixedTextMetrics(SInt32 charWidth = kDefaultCharWidth, SInt32 lineHeight = kDefaultLineHeight)
        : itsCharWidth(charWidth), itsLineHeight(lineHeight) {}

    XSize GetTextExtent(const XString& text) const override;
    SInt32 GetLineHeight() const override { return itsLineHeight; }
    SInt32 GetCharWidth() const { return itsCharWidth; }

    // A shared instance with the default sizes.
    static const XFixedTextMetrics& GetDefault();

private:
    SInt32 itsCharWidth;
    SInt32 itsLineHeight;
};
