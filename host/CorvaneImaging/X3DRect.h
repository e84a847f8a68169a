#pragma once
// A box of voxels, half-open on every axis: left <= x < right,
// top <= y < bottom, front <= z < back.
#include <algorithm>

#include "X3DPoint.h"

class X3DRect {
public:
    SInt32 itsLeft = 0, itsTop = 0, itsFront = 0;
    SInt32 itsRight = 0, itsBottom = 0, itsBack = 0;

    constexpr X3DRect() = default;
    constexpr X3DRect(SInt32 left, SInt32 top, SInt32 front, SInt32 right, SInt32 bottom, SInt32 back)
        : itsLeft(left), itsTop(top), itsFront(front), itsRight(right), itsBottom(bottom), itsBack(back) {}

    constexpr SInt32 GetWidth() const { return itsRight - itsLeft; }
    constexpr SInt32 GetHeight() const { return itsBottom - itsTop; }
    constexpr SInt32 GetDepth() const { return itsBack - itsFront; }
    // Empty when any axis has no extent.
    constexpr bool IsEmpty() const { return itsLeft >= itsRight || itsTop >= itsBottom || itsFront >= itsBack; }
    // The voxel count (0 when empty).
    constexpr UInt64 GetVolume() const {
        return IsEmpty() ? 0 : UInt64(GetWidth()) * UInt64(GetHeight()) * UInt64(GetDepth());
    }
    constexpr bool Contains(SInt32 x, SInt32 y, SInt32 z) const {
        return x >= itsLeft && x < itsRight && y >= itsTop && y < itsBottom && z >= itsFront && z < itsBack;
    }
    constexpr bool Contains(const X3DRect& r) const {
        return r.itsLeft >= itsLeft && r.itsRight <= itsRight && r.itsTop >= itsTop && r.itsBottom <= itsBottom &&
               r.itsFront >= itsFront && r.itsBack <= itsBack;
    }
    // True when the two boxes share at least one voxel.
    constexpr bool Intersects(const X3DRect& r) const { return !Intersection(r).IsEmpty(); }
    constexpr X3DRect Intersection(const X3DRect& r) const {
        return {std::max(itsLeft, r.itsLeft),   std::max(itsTop, r.itsTop),       std::max(itsFront, r.itsFront),
                std::min(itsRight, r.itsRight), std::min(itsBottom, r.itsBottom), std::min(itsBack, r.itsBack)};
    }
    constexpr X3DRect Union(const X3DRect& r) const {
        if (IsEmpty()) return r;
        if (r.IsEmpty()) return *this;
        return {std::min(itsLeft, r.itsLeft),   std::min(itsTop, r.itsTop),       std::min(itsFront, r.itsFront),
                std::max(itsRight, r.itsRight), std::max(itsBottom, r.itsBottom), std::max(itsBack, r.itsBack)};
    }
    // Grows the box by the given amounts on every side.
    constexpr void Grow(SInt32 dx, SInt32 dy, SInt32 dz) {
        itsLeft -= dx, itsRight += dx, itsTop -= dy, itsBottom += dy, itsFront -= dz, itsBack += dz;
    }
    // The same box over one plane (front .. front + 1).
    constexpr X3DRect GetXYBounds() const { return {itsLeft, itsTop, itsFront, itsRight, itsBottom, itsFront + 1}; }
    constexpr X3DPoint GetOrigin() const { return {itsLeft, itsTop, itsFront}; }
    constexpr bool operator==(const X3DRect&) const = default;
};
