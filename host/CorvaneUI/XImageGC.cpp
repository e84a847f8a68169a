/*
 * Paints into a row-major vector of ARGB pixels, indexed y times width plus x. Every drawing call
 * ends in BlendPixel, which clips to the canvas and mixes each colour channel by alpha times
 * opacity, so fills, text blocks, frames, lines, paths and images share one clipping and blending
 * rule. FillRect walks the clipped rectangle, and DrawText records the call and then paints one
 * block per character from the fixed metrics. DrawLine steps pixel by pixel, FillPath tests pixel
 * centres against the polygon, and DrawImage samples the source pixel nearest each destination
 * pixel centre.
 */
#include "XImageGC.h"

#include <algorithm>
#include <cmath>

// Negative sizes become 0, which gives an empty pixel vector that every bounds check then rejects.
// Sizes are widened to size_t before multiplying so the count does not overflow SInt32.
XImageGC::XImageGC(SInt32 width, SInt32 height, UInt32 background)
    : itsWidth(std::max(width, 0)), itsHeight(std::max(height, 0)),
      itsPixels(size_t(itsWidth) * size_t(itsHeight), background) {}

UInt32 XImageGC::GetPixel(SInt32 x, SInt32 y) const {
    if (x < 0 || y < 0 || x >= itsWidth || y >= itsHeight) return 0;
    return itsPixels[size_t(y) * size_t(itsWidth) + size_t(x)];
}

void XImageGC::BlendPixel(SInt32 x, SInt32 y, UInt32 argb, float opacity) {
    if (x < 0 || y < 0 || x >= itsWidth || y >= itsHeight) return;
    // Opacity scales the colour's own alpha; e.g. alpha 128 at opacity 0.5 gives about 0.25.
    const float a = opacity * float(argb >> 24) / 255.0f;
    if (a <= 0.0f) return;
    UInt32& dst = itsPixels[size_t(y) * size_t(itsWidth) + size_t(x)];
    auto mix = [&](int shift) {
        const float s = float((argb >> shift) & 0xFF), d = float((dst >> shift) & 0xFF);
        return UInt32(std::lround(s * a + d * (1.0f - a))) << shift;
    };
    // The result is always opaque and the destination's alpha is dropped. Each channel is s*a +
    // d*(1-a), rounded; e.g. source 255 over 0 at a 0.25 gives 64.
    dst = 0xFF000000u | mix(16) | mix(8) | mix(0);
}

void XImageGC::FillRect(const XRect& rect, UInt32 argb) {
    // The loop bounds clip the rectangle to the canvas, so an empty or inverted rectangle runs no
    // iterations. The colour is blended, so a translucent argb tints the pixels rather than
    // replacing them.
    for (SInt32 y = std::max(rect.itsTop, 0); y < std::min(rect.itsBottom, itsHeight); ++y)
        for (SInt32 x = std::max(rect.itsLeft, 0); x < std::min(rect.itsRight, itsWidth); ++x) BlendPixel(x, y, argb);
}

void XImageGC::DrawText(const XString& text, const XRect& rect, UInt32 format) {
    // Every call is recorded with the current text colour before painting, even when nothing lands
    // on the canvas.
    itsTexts.push_back({text, rect, format, itsTextColour});
    const XSize extent = itsMetrics.GetTextExtent(text);
    SInt32 left = rect.itsLeft;
    // Placement uses the fixed-metrics extent; e.g. 3 characters (21 pixels) in a 41-wide
    // rectangle start 10 pixels in.
    if ((format & kTextHorizontalMask) == kTextCentre) left = rect.itsLeft + (rect.GetWidth() - extent.itsWidth) / 2;
    if ((format & kTextHorizontalMask) == kTextRight) left = rect.itsRight - extent.itsWidth;
    SInt32 top = rect.itsTop;
    if (format & kTextVCentre) top = rect.itsTop + (rect.GetHeight() - extent.itsHeight) / 2;
    // One block per character, a pixel in from its cell's sides and a few from top and bottom.
    const SInt32 cell = itsMetrics.GetCharWidth(), height = itsMetrics.GetLineHeight();
    for (size_t i = 0; i < text.size(); ++i) {
        const SInt32 x = left + SInt32(i) * cell;
        // With the default metrics each block spans x+1 to x+6 and top+3 to top+13, which is 5 by
        // 10 pixels.
        FillRect(XRect{x + 1, top + 3, x + cell - 1, top + height - 3}, itsTextColour);
    }
}

void XImageGC::FrameRect(const XRect& rect) {
    if (rect.IsEmpty()) return;
    for (SInt32 x = rect.itsLeft; x < rect.itsRight; ++x) {
        BlendPixel(x, rect.itsTop, itsStroke);
        // A one-row rectangle paints its row once, so a translucent stroke is not blended twice.
        if (rect.itsBottom - 1 != rect.itsTop) BlendPixel(x, rect.itsBottom - 1, itsStroke);
    }
    // The side columns skip the top and bottom rows that the row loop already painted.
    for (SInt32 y = rect.itsTop + 1; y < rect.itsBottom - 1; ++y) {
        BlendPixel(rect.itsLeft, y, itsStroke);
        if (rect.itsRight - 1 != rect.itsLeft) BlendPixel(rect.itsRight - 1, y, itsStroke);
    }
}

void XImageGC::DrawLine(XPointF from, XPointF to) {
    // Endpoints are floored to the pixels containing them, and an integer Bresenham walk then
    // paints both endpoints and every step between.
    SInt32 x0 = SInt32(std::floor(from.x)), y0 = SInt32(std::floor(from.y));
    const SInt32 x1 = SInt32(std::floor(to.x)), y1 = SInt32(std::floor(to.y));
    const SInt32 dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const SInt32 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    SInt32 err = dx + dy;
    for (;;) {
        BlendPixel(x0, y0, itsStroke);
        if (x0 == x1 && y0 == y1) break;
        const SInt32 e2 = 2 * err;
        // e2 decides whether to step in x, in y or in both; e.g. (0,0) to (2,1) paints (0,0),
        // (1,1), (2,1).
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void XImageGC::FillPath(const std::vector<XPointF>& polygon) {
    // Fewer than three points enclose nothing.
    if (polygon.size() < 3) return;
    float top = polygon[0].y, bottom = polygon[0].y, left = polygon[0].x, right = polygon[0].x;
    for (const XPointF& p : polygon) {
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        left = std::min(left, p.x), right = std::max(right, p.x);
    }
    // Pixels whose centres are inside (even-odd rule).
    for (SInt32 y = std::max(SInt32(std::floor(top)), 0); y <= std::min(SInt32(std::ceil(bottom)), itsHeight - 1); ++y)
        for (SInt32 x = std::max(SInt32(std::floor(left)), 0); x <= std::min(SInt32(std::ceil(right)), itsWidth - 1);
             ++x) {
            // The loops cover the polygon's bounding box clipped to the canvas, and each pixel is
            // tested at its centre.
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            bool inside = false;
            // Each edge from polygon[j] to polygon[i] that straddles the centre's row and crosses
            // it to the right flips inside. j starts at the last point so that the closing edge is
            // included.
            for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
                const XPointF& a = polygon[i];
                const XPointF& b = polygon[j];
                // The straddle test guarantees that a.y and b.y differ, so the division never
                // divides by zero.
                if ((a.y > cy) != (b.y > cy) && cx < (b.x - a.x) * (cy - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
            if (inside) BlendPixel(x, y, itsFill);
        }
}

void XImageGC::DrawImage(const XARGB32Image& image, const XRectF& destination, float opacity) {
    const XRect& b = image.GetBounds();
    const float width = destination.itsRight - destination.itsLeft, height = destination.itsBottom - destination.itsTop;
    // An empty image, a zero-size or inverted destination, or no opacity draws nothing.
    if (image.IsEmpty() || width <= 0 || height <= 0 || opacity <= 0) return;
    // Source pixels per canvas pixel; e.g. a 100-wide image drawn into a 50-wide destination gives
    // sx 2.
    const float sx = float(b.GetWidth()) / width, sy = float(b.GetHeight()) / height;
    const SInt32 x0 = std::max(SInt32(std::floor(destination.itsLeft)), 0);
    const SInt32 x1 = std::min(SInt32(std::ceil(destination.itsRight)), itsWidth);
    const SInt32 y0 = std::max(SInt32(std::floor(destination.itsTop)), 0);
    const SInt32 y1 = std::min(SInt32(std::ceil(destination.itsBottom)), itsHeight);
    for (SInt32 y = y0; y < y1; ++y) {
        const float v = (float(y) + 0.5f - destination.itsTop) * sy;
        // Rows whose centres map outside the source, which can happen at the rounded-out edges,
        // are skipped.
        if (v < 0 || v >= float(b.GetHeight())) continue;
        for (SInt32 x = x0; x < x1; ++x) {
            // Nearest sampling by truncation; e.g. canvas x 10 with destination left 0 and sx 2
            // reads source column 21.
            const float u = (float(x) + 0.5f - destination.itsLeft) * sx;
            if (u < 0 || u >= float(b.GetWidth())) continue;
            BlendPixel(x, y, image.GetPixel(b.itsLeft + SInt32(u), b.itsTop + SInt32(v)), opacity);
        }
    }
}
