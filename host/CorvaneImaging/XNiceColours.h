#pragma once
// Colour tables chosen to be told apart easily on images.
#include <array>

#include "XARGB32Colour.h"

struct XNiceColours {
    static constexpr size_t kContrastingColourCount = 18;
    // Eighteen clearly distinct opaque colours, neighbours in the table far apart.
    static constexpr std::array<XARGB32Colour, kContrastingColourCount> kContrastingColours{{
        {255, 230, 25, 75},    // red
        {255, 60, 180, 75},    // green
        {255, 255, 225, 25},   // yellow
        {255, 0, 130, 200},    // blue
        {255, 245, 130, 48},   // orange
        {255, 145, 30, 180},   // purple
        {255, 70, 240, 240},   // cyan
        {255, 240, 50, 230},   // magenta
        {255, 210, 245, 60},   // lime
        {255, 250, 190, 212},  // pink
        {255, 0, 128, 128},    // teal
        {255, 220, 190, 255},  // lavender
        {255, 170, 110, 40},   // brown
        {255, 255, 250, 200},  // beige
        {255, 128, 0, 0},      // maroon
        {255, 170, 255, 195},  // mint
        {255, 128, 128, 0},    // olive
        {255, 0, 0, 128},      // navy
    }};
};
