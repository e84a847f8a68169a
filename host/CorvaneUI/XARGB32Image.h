#pragma once
// A small picture of ARGB pixels (0xAARRGGBB) placed at an origin: pixel
// (u, v) of the picture covers u .. u + 1, v .. v + 1 of the plane it lies in.
// Pixels of alpha 0 are outside the picture's shape.
#include <vector>

#include "XRect.h"

class XARGB32Image {
public:
    XARGB32Image() = default;
    // A picture over `bounds`, every pixel `fill`.
    explicit XARGB32Image(const XRect& bounds, UInt32 fill = 0)
        : itsBounds(bounds), itsPixels(size_t(std::max(bounds.GetWidth(), 0)) * size_t(std::max(bounds.GetHeight(), 0)), fill) {}

    const XRect& GetBounds() const { return itsBounds; }
    bool IsEmpty() const { return itsPixels.empty(); }
    // A pixel in plane coordinates (inside the bounds).
    UInt32 GetPixel(SInt32 u, SInt32 v) const { return itsPixels[Index(u, v)]; }
    void SetPixel(SInt32 u, SInt32 v, UInt32 argb) { itsPixels[Index(u, v)] = argb; }
    const std::vector<UInt32>& GetPixels() const { return itsPixels; }

private:
    size_t Index(SInt32 u, SInt32 v) const {
        return size_t(v - itsBounds.itsTop) * size_t(itsBounds.GetWidth()) + size_t(u - itsBounds.itsLeft);
    }

    XRect itsBounds;
    std::vector<UInt32> itsPixels;
};
