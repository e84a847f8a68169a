/*
 * A plain value type of three coordinates with memberwise equality, addition and subtraction. It
 * is used with SInt32 for voxel positions and with float for centroids.
 */
#pragma once
// A point in voxel space.
#include "XTypes.h"

template <class T>
struct X3DPointT {
    T x{}, y{}, z{};
    constexpr X3DPointT() = default;
    constexpr X3DPointT(T ax, T ay, T az) : x(ax), y(ay), z(az) {}
    constexpr bool operator==(const X3DPointT&) const = default;
    constexpr X3DPointT operator+(const X3DPointT& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr X3DPointT operator-(const X3DPointT& o) const { return {x - o.x, y - o.y, z - o.z}; }
};

using X3DPoint = X3DPointT<SInt32>;
using X3DPointF = X3DPointT<float>;
