/*
 * Derives hue, saturation and brightness from the red, green and blue bytes, maps a wavelength to
 * a colour and scales a colour. Every derived channel passes through ToByte, which rounds a double
 * to the nearest byte and clamps it to 0..255, so negatives and NaN become 0. Alpha is never read
 * or changed here.
 */
#include "XARGB32Colour.h"

#include <algorithm>
#include <cmath>

namespace {
UInt8 ToByte(double value) {
    if (!(value > 0)) return 0;  // also NaN
    return static_cast<UInt8>(std::lround(std::min(value, 255.0)));
}
}  // namespace

UInt8 XARGB32Colour::GetBrightness() const { return std::max({itsRed, itsGreen, itsBlue}); }

UInt8 XARGB32Colour::GetSaturation() const {
    const int high = std::max({itsRed, itsGreen, itsBlue});
    const int low = std::min({itsRed, itsGreen, itsBlue});
    // Black returns 0 before dividing by high. For (200, 100, 50): 255 * 150 / 200 = 191.25, which
    // gives 191.
    if (high == 0) return 0;
    return ToByte(255.0 * (high - low) / high);
}

UInt8 XARGB32Colour::GetHue() const {
    const int r = itsRed, g = itsGreen, b = itsBlue;
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    const double range = high - low;
    if (range == 0) return 0;
    double sixths;  // position on the colour circle in sixths, 0 <= sixths < 6
    // When red is highest and blue exceeds green, adding 6 keeps the position non-negative. For
    // (255, 0, 51): -51 / 255 + 6 = 5.8, and 5.8 * 42.5 = 246.5 rounds to 247.
    if (high == r)
        sixths = (g - b) / range + (g < b ? 6.0 : 0.0);
    else if (high == g)
        sixths = (b - r) / range + 2.0;
    else
        sixths = (r - g) / range + 4.0;
    return ToByte(sixths * 255.0 / 6.0);
}

void XARGB32Colour::SetWavelength(double nanometres) {
    // NaN is treated as red. At the 450 nm floor green is still (450 - 440) / 50 = 0.2, which
    // gives (0, 51, 255), not pure blue.
    const double w = std::isnan(nanometres) ? 650.0 : std::clamp(nanometres, 450.0, 650.0);
    // Piecewise linear through the spectrum: blue, cyan, green, yellow, red.
    double r = 0, g = 0, b = 0;
    if (w < 490) {
        r = 0, g = (w - 440) / 50, b = 1;
    } else if (w < 510) {
        r = 0, g = 1, b = (510 - w) / 20;
    } else if (w < 580) {
        r = (w - 510) / 70, g = 1, b = 0;
    } else if (w < 645) {
        r = 1, g = (645 - w) / 65, b = 0;
    } else {
        r = 1, g = 0, b = 0;
    }
    itsRed = ToByte(r * 255), itsGreen = ToByte(g * 255), itsBlue = ToByte(b * 255);
}

XARGB32Colour& XARGB32Colour::operator*=(double factor) {
    itsRed = ToByte(itsRed * factor), itsGreen = ToByte(itsGreen * factor), itsBlue = ToByte(itsBlue * factor);
    return *this;
}
