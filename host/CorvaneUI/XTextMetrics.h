#pragma once
// Measures text in one font. Tables size their columns with it; the desktop
// binding answers from the toolkit's font metrics, everything else uses
// XFixedTextMetrics, which needs no screen.
#include "XSize.h"
#include "XString.h"

class XTextMetrics {
public:
    virtual ~XTextMetrics() = default;

    // The pixel extent of one line of 8-bit text.
    virtual XSize GetTextExtent(const XString& text) const = 0;
    // The height of one line.
    virtual SInt32 GetLineHeight() const = 0;
};
