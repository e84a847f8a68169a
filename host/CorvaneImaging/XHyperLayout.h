#pragma once
// How the voxels of an N-dimensional buffer lie in memory: the origin of its
// box, its dimensions, the stride of each dimension in elements and the data.
// For a byte mask of three dimensions the strides are 1, the row length and
// the plane size.
#include <array>
#include <cstddef>
#include <type_traits>

#include "XTypes.h"

template <int N, class T>
struct XHyperLayout {
    std::array<SInt32, N> itsOrigin{};
    std::array<UInt32, N> itsDimensions{};
    std::array<ptrdiff_t, N> itsStrides{};
    T* itsData = nullptr;

    XHyperLayout() = default;
    // A layout of writable data read as a layout of constant data.
    template <class U>
        requires(std::is_same_v<const U, T> && !std::is_same_v<U, T>)
    XHyperLayout(const XHyperLayout<N, U>& other)
        : itsOrigin(other.itsOrigin), itsDimensions(other.itsDimensions), itsStrides(other.itsStrides),
          itsData(other.itsData) {}

    // Whether a voxel given in global coordinates lies in the box.
    bool Contains(const std::array<SInt32, N>& at) const {
        for (int i = 0; i < N; ++i)
            if (at[i] < itsOrigin[i] || at[i] - itsOrigin[i] >= SInt64(itsDimensions[i])) return false;
        return true;
    }
    // The element offset of a voxel given in global coordinates (inside the box).
    ptrdiff_t OffsetOf(const std::array<SInt32, N>& at) const {
        ptrdiff_t offset = 0;
        for (int i = 0; i < N; ++i) offset += ptrdiff_t(at[i] - itsOrigin[i]) * itsStrides[i];
        return offset;
    }
    T& At(const std::array<SInt32, N>& at) const { return itsData[OffsetOf(at)]; }
};
