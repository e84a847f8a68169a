/*
 * Draws the Color column as a swatch of each object's colour and gives it a numeric sort key built
 * from hue, saturation and brightness.
 */
#include "XObjectColorDisplayStrategy.h"

#include <algorithm>

#include "XARGB32Colour.h"
#include "XMeasurementObject.h"

XObjectColorDisplayStrategy::XObjectColorDisplayStrategy()
    : XMeasurementDisplayStrategy("Color", "Color", false, 15) {}

double XObjectColorDisplayStrategy::GetSortValue(const XARGB32Colour& colour) {
    // Brightness is the largest channel: red 200, green 50 and blue 100 give 200.
    UInt8 brightness = std::max({colour.GetRed(), colour.GetGreen(), colour.GetBlue()});
    // Hue 10, saturation 200 and brightness 200 give 655360 + 51200 + 200 = 706760. While
    // saturation stays below 256, each term outranks the ones after it.
    return colour.GetHue() * 65536.0 + colour.GetSaturation() * 256.0 + brightness;
}

double XObjectColorDisplayStrategy::GetCellValue(const XMeasurementObject& object, const XColumnPair&) const {
    return GetSortValue(object.GetColour());
}

void XObjectColorDisplayStrategy::DrawCell(const XMeasurementObject& object, const XColumnPair&, XDrawContext& dc,
                                           const XRect& rect) const {
    XARGB32Colour colour = object.GetColour();
    colour.SetAlpha(255);  // the swatch shows the colour itself, as the colour reference does
    dc.FillRect(rect.Inset(2), colour.GetARGB32());
}

XSize XObjectColorDisplayStrategy::GetCellExtent(const XMeasurementObject&, const XColumnPair&,
                                                 const XTextMetrics&) const {
    // A fixed width of 64 and zero height.
    return XSize{64, 0};
}
