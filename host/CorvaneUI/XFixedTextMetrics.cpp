/*
 * Text width is byte count times cell width and height is one line; GetDefault shares one
 * default-sized instance.
 */
#include "XFixedTextMetrics.h"

XSize XFixedTextMetrics::GetTextExtent(const XString& text) const {
    return XSize{static_cast<SInt32>(text.size()) * itsCharWidth, itsLineHeight};
}

const XFixedTextMetrics& XFixedTextMetrics::GetDefault() {
    static const XFixedTextMetrics metrics;
    return metrics;
}
