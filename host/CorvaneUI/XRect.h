/*
 * Pixel rectangle arithmetic on half-open edges: size, emptiness, hit testing, overlap and
 * insetting.
 */
#pragma once
// A rectangle in pixels, half-open: left <= x < right, top <= y < bottom.
#include <algorithm>

#include "XTypes.h"

struct XRect {
    SInt32 itsLeft = 0;
    SInt32 itsTop = 0;
    SInt32 itsRight = 0;
    SInt32 itsBottom = 0;

    constexpr SInt32 GetWidth() const { return itsRight - itsLeft; }
    constexpr SInt32 GetHeight() const { return itsBottom - itsTop; }
    // Zero width or height counts as empty.
    constexpr bool IsEmpty() const { return itsRight <= itsLeft || itsBottom <= itsTop; }
    constexpr bool Contains(SInt32 x, SInt32 y) const {
        return x >= itsLeft && x < itsRight && y >= itsTop && y < itsBottom;
    }
    // Rectangles that only touch do not intersect: {0,0,10,10} and {10,0,20,10} give 10 < 10,
    // false.
    constexpr bool Intersects(const XRect& other) const {
        return std::max(itsLeft, other.itsLeft) < std::min(itsRight, other.itsRight) &&
               std::max(itsTop, other.itsTop) < std::min(itsBottom, other.itsBottom);
    }
    // The rectangle moved inwards by the given amounts on each side.
    constexpr XRect Inset(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) const {
        // No clamping: negative amounts grow the rectangle, and insets wider than the rectangle
        // give right < left, which IsEmpty reports.
        return XRect{itsLeft + left, itsTop + top, itsRight - right, itsBottom - bottom};
    }
    constexpr XRect Inset(SInt32 each) const { return Inset(each, each, each, each); }

    constexpr bool operator==(const XRect&) const = default;
};
