#pragma once
// A buffer of N-dimensional voxels over a box: an origin, N dimensions and
// one element per voxel, the first dimension fastest. A new buffer is filled
// with zero. Locking makes sure the memory holds exactly one element per
// voxel (resizing it, new elements zero, when the box changed) and then
// guards it like any lockable data.
#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "X3DRect.h"
#include "XException.h"
#include "XLockable.h"

template <int N, class T>
class XHyperBuffer : public XLockable {
public:
    using Origin = std::array<SInt32, N>;
    using Dimensions = std::array<UInt32, N>;

    XHyperBuffer(const Origin& origin, const Dimensions& dimensions) { SetBox(origin, dimensions); }
    // The buffer over a box (three dimensions: x, y, z), every element `fill`.
    explicit XHyperBuffer(const X3DRect& box, T fill = T{})
        requires(N == 3)
        : XHyperBuffer(Origin{box.itsLeft, box.itsTop, box.itsFront},
                       Dimensions{UInt32(std::max(box.GetWidth(), 0)), UInt32(std::max(box.GetHeight(), 0)),
                                  UInt32(std::max(box.GetDepth(), 0))}) {
        if (fill != T{}) std::fill(itsMemory.begin(), itsMemory.end(), fill);
    }

    const Origin& GetOrigin() const { return itsOrigin; }
    const Dimensions& GetDimensions() const { return itsDimensions; }
    UInt64 GetElementCount() const {
        return std::accumulate(itsDimensions.begin(), itsDimensions.end(), UInt64(1),
                               [](UInt64 a, UInt32 b) { return a * b; });
    }
    X3DRect GetBounds() const
        requires(N == 3)
    {
        return {itsOrigin[0],
                itsOrigin[1],
                itsOrigin[2],
                itsOrigin[0] + SInt32(itsDimensions[0]),
                itsOrigin[1] + SInt32(itsDimensions[1]),
                itsOrigin[2] + SInt32(itsDimensions[2])};
    }
    // Strides in elements, and the element offset of a voxel given in global coordinates (inside the box).
    ptrdiff_t GetRowStride() const
        requires(N == 3)
    {
        return ptrdiff_t(itsDimensions[0]);
    }
    ptrdiff_t GetPlaneStride() const
        requires(N == 3)
    {
        return ptrdiff_t(itsDimensions[0]) * itsDimensions[1];
    }
    ptrdiff_t OffsetOf(SInt32 x, SInt32 y, SInt32 z) const
        requires(N == 3)
    {
        return ptrdiff_t(z - itsOrigin[2]) * GetPlaneStride() + ptrdiff_t(y - itsOrigin[1]) * GetRowStride() +
               (x - itsOrigin[0]);
    }
    // Changes the box; the memory follows at the next lock.
    void SetBox(const Origin& origin, const Dimensions& dimensions) {
        itsOrigin = origin, itsDimensions = dimensions;
        if (GetElementCount() > kMaxElements) throw XException(kErrBadArgument, "buffer box too large");
        itsMemory.resize(size_t(GetElementCount()), T{});
    }

    T* GetData() { return itsMemory.data(); }
    const T* GetData() const { return itsMemory.data(); }
    size_t GetMemorySize() const { return itsMemory.size(); }

    void LockFor(UInt32 mode) const override {
        if (itsMemory.size() != GetElementCount()) itsMemory.resize(size_t(GetElementCount()), T{});
        XLockable::LockFor(mode);
    }
    void UnlockFor(UInt32 mode) const override { XLockable::UnlockFor(mode); }

    static constexpr UInt64 kMaxElements = UInt64(1) << 34;

private:
    Origin itsOrigin{};
    Dimensions itsDimensions{};
    mutable std::vector<T> itsMemory;
};
