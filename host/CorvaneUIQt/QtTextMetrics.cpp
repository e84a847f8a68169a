/*
 * Measures text width by its horizontal advance and height by the font's line height.
 */
#include "QtTextMetrics.h"

#include "QtText.h"

XSize QtTextMetrics::GetTextExtent(const XString& text) const {
    return XSize{itsMetrics.horizontalAdvance(ToQString(text)), itsMetrics.height()};
}
