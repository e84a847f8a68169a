/*
 * Checks XARGB32Colour: its packed ARGB word and byte-reversed colour-ref form, a stream round
 * trip, hue, saturation and brightness as 0..255 bytes, the wavelength mapping with its clamped
 * ends, scaling that clamps channels but keeps alpha, and the contrasting palette's opacity,
 * distinctness and neighbour spacing.
 */
#include <gtest/gtest.h>
#include <set>

#include "XARGB32Colour.h"
#include "XMemoryStream.h"
#include "XNiceColours.h"

namespace {

TEST(Colour, WordFormsKeepByteOrder) {
    const XARGB32Colour c(0x7F, 0x10, 0x20, 0x30);
    EXPECT_EQ(c.GetARGB32(), 0x7F102030u);
    // The colour-ref form puts red in the low byte and blue in the third, with the alpha byte
    // cleared.
    EXPECT_EQ(c.GetColourRef(), 0x00302010u);
    EXPECT_EQ(XARGB32Colour::FromARGB32(0x7F102030u), c);
    // A default colour is opaque black.
    EXPECT_EQ(XARGB32Colour().GetARGB32(), 0xFF000000u);

    XMemoryStream out;
    out.WriteARGB32(c.GetARGB32());
    XMemoryStream in(out.GetBuffer());
    EXPECT_EQ(XARGB32Colour::FromARGB32(in.ReadARGB32()), c);
}

struct HsbCase {
    XARGB32Colour colour;
    int hue, saturation, brightness;
};

TEST(Colour, HueSaturationBrightnessAsBytes) {
    // Hue maps 360 degrees onto 0..255 and rounds: 120 gives 85, 60 gives 42.5 and so 43, and 300
    // gives 212.5 and so 213. For pale red the brightness is the largest channel, 200, and the
    // saturation (200 - 100) / 200 = 0.5 gives 128.
    const HsbCase cases[] = {
        {{255, 255, 0, 0}, 0, 255, 255},      // red
        {{255, 0, 255, 0}, 85, 255, 255},     // green
        {{255, 0, 0, 255}, 170, 255, 255},    // blue
        {{255, 255, 255, 0}, 43, 255, 255},   // yellow, 60 degrees
        {{255, 255, 0, 255}, 213, 255, 255},  // magenta, 300 degrees
        {{255, 128, 128, 128}, 0, 0, 128},    // grey
        {{255, 0, 0, 0}, 0, 0, 0},            // black
        {{255, 200, 100, 100}, 0, 128, 200},  // pale red
    };
    for (const HsbCase& c : cases) {
        SCOPED_TRACE(c.colour.GetARGB32());
        EXPECT_EQ(c.colour.GetHue(), c.hue);
        EXPECT_EQ(c.colour.GetSaturation(), c.saturation);
        EXPECT_EQ(c.colour.GetBrightness(), c.brightness);
    }
}

TEST(Colour, WavelengthRunsFromBlueToRedAndKeepsAlpha) {
    XARGB32Colour c(127, 1, 2, 3);
    c.SetWavelength(650);
    EXPECT_EQ(c, XARGB32Colour(127, 255, 0, 0));
    c.SetWavelength(450);
    EXPECT_EQ(c.GetBlue(), 255);
    EXPECT_EQ(c.GetRed(), 0);
    c.SetWavelength(550);  // green-yellow
    EXPECT_EQ(c.GetGreen(), 255);
    EXPECT_EQ(c.GetBlue(), 0);
    // Outside the range the ends are used.
    XARGB32Colour low, high;
    low.SetWavelength(300), high.SetWavelength(900);
    XARGB32Colour blue, red;
    blue.SetWavelength(450), red.SetWavelength(650);
    EXPECT_EQ(low, blue);
    EXPECT_EQ(high, red);
    // Hue falls steadily as the wavelength rises from cyan to red.
    int previousHue = 256;
    for (double nm = 490; nm <= 650; nm += 10) {
        XARGB32Colour step;
        step.SetWavelength(nm);
        EXPECT_LE(step.GetHue(), previousHue) << nm;
        previousHue = step.GetHue();
    }
}

TEST(Colour, ScalingChangesColourNotAlphaAndSaturates) {
    XARGB32Colour c(200, 100, 51, 255);
    c *= 0.5;
    // 100 * 0.5 = 50, 51 * 0.5 = 25.5 rounds to 26, and 255 * 0.5 = 127.5 rounds to 128; alpha 200
    // is left as it was.
    EXPECT_EQ(c, XARGB32Colour(200, 50, 26, 128));
    c *= 10.0;
    // Multiplying by 10 clamps every channel at 255, and -1 below clamps them at 0.
    EXPECT_EQ(c, XARGB32Colour(200, 255, 255, 255));
    c *= -1.0;
    EXPECT_EQ(c, XARGB32Colour(200, 0, 0, 0));
}

TEST(Colour, ContrastingColoursAreOpaqueAndDistinct) {
    std::set<UInt32> seen;
    for (const XARGB32Colour& c : XNiceColours::kContrastingColours) {
        EXPECT_EQ(c.GetAlpha(), 255);
        seen.insert(c.GetARGB32());
    }
    // Equal sizes mean no two palette entries are the same.
    EXPECT_EQ(seen.size(), XNiceColours::kContrastingColourCount);
    // Neighbours differ clearly in at least one channel.
    for (size_t i = 0; i < XNiceColours::kContrastingColourCount; ++i) {
        const XARGB32Colour& a = XNiceColours::kContrastingColours[i];
        // The modulo pairs the last entry with the first.
        const XARGB32Colour& b = XNiceColours::kContrastingColours[(i + 1) % XNiceColours::kContrastingColourCount];
        const int diff = std::abs(a.GetRed() - b.GetRed()) + std::abs(a.GetGreen() - b.GetGreen()) +
                         std::abs(a.GetBlue() - b.GetBlue());
        EXPECT_GT(diff, 120) << i;
    }
}

}  // namespace
