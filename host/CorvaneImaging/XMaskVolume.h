#pragma once
// A byte volume over a box: one byte per voxel, x fastest, then y, then z.
// A voxel is set when its byte is not 0.
#include <vector>

#include "X3DRect.h"
#include "XLockable.h"

class XMaskVolume : public XLockable {
public:
    XMaskVolume() = default;
    // A mask over `bounds`, every byte `fill`.
    explicit XMaskVolume(const X3DRect& bounds, UInt8 fill = 0);

    const X3DRect& GetBounds() const { return itsBounds; }
    UInt8* GetData() { return itsData.data(); }
    const UInt8* GetData() const { return itsData.data(); }
    size_t GetSize() const { return itsData.size(); }
    // Strides in bytes.
    ptrdiff_t GetRowStride() const { return itsBounds.GetWidth(); }
    ptrdiff_t GetPlaneStride() const { return ptrdiff_t(itsBounds.GetWidth()) * itsBounds.GetHeight(); }
    // Byte offset of a voxel given in global coordinates (must be inside).
    ptrdiff_t OffsetOf(SInt32 x, SInt32 y, SInt32 z) const {
        return (z - itsBounds.itsFront) * GetPlaneStride() + (y - itsBounds.itsTop) * GetRowStride() +
               (x - itsBounds.itsLeft);
    }
    bool IsSet(SInt32 x, SInt32 y, SInt32 z) const {
        return itsBounds.Contains(x, y, z) && itsData[OffsetOf(x, y, z)] != 0;
    }

    // Copies the part of `source` that lies inside this mask's box.
    void CopyIn(const XMaskVolume& source);
    void Fill(UInt8 value);
    // The number of set voxels.
    UInt64 CountSet() const;

private:
    X3DRect itsBounds;
    std::vector<UInt8> itsData;
};
