#pragma once
// A colour with alpha: four bytes in the order alpha, red, green, blue. As one
// word it is 0xAARRGGBB, the form streams store (XStream::WriteARGB32).
#include "XTypes.h"

class XARGB32Colour {
public:
    // Opaque black.
    constexpr XARGB32Colour() = default;
    constexpr XARGB32Colour(UInt8 alpha, UInt8 red, UInt8 green, UInt8 blue)
        : itsAlpha(alpha), itsRed(red), itsGreen(green), itsBlue(blue) {}
    static constexpr XARGB32Colour FromARGB32(UInt32 word) {
        return {UInt8(word >> 24), UInt8(word >> 16), UInt8(word >> 8), UInt8(word)};
    }

    constexpr UInt8 GetAlpha() const { return itsAlpha; }
    constexpr UInt8 GetRed() const { return itsRed; }
    constexpr UInt8 GetGreen() const { return itsGreen; }
    constexpr UInt8 GetBlue() const { return itsBlue; }
    void SetAlpha(UInt8 alpha) { itsAlpha = alpha; }
    void SetRed(UInt8 red) { itsRed = red; }
    void SetGreen(UInt8 green) { itsGreen = green; }
    void SetBlue(UInt8 blue) { itsBlue = blue; }

    // 0xAARRGGBB.
    constexpr UInt32 GetARGB32() const {
        return (UInt32(itsAlpha) << 24) | (UInt32(itsRed) << 16) | (UInt32(itsGreen) << 8) | UInt32(itsBlue);
    }
    // The window system's colour reference, 0x00BBGGRR.
    constexpr UInt32 GetColourRef() const {
        return (UInt32(itsBlue) << 16) | (UInt32(itsGreen) << 8) | UInt32(itsRed);
    }

    // Hue, saturation and brightness, each scaled to 0..255. Hue runs round the
    // colour circle from red (0) through green (85) and blue (170); grey has
    // hue and saturation 0. Brightness is the largest of red, green and blue.
    UInt8 GetHue() const;
    UInt8 GetSaturation() const;
    UInt8 GetBrightness() const;

    // Sets red, green and blue to the colour of visible light of the given
    // wavelength, clamped to 450..650 nm (blue through green and yellow to red).
    // Alpha is kept.
    void SetWavelength(double nanometres);

    // Scales red, green and blue by `factor` (results rounded and kept within
    // 0..255); alpha is kept.
    XARGB32Colour& operator*=(double factor);

    constexpr bool operator==(const XARGB32Colour&) const = default;

private:
    UInt8 itsAlpha = 255;
    UInt8 itsRed = 0;
    UInt8 itsGreen = 0;
    UInt8 itsBlue = 0;
};
