#pragma once
// A view of image voxels over a box: a base pointer and byte strides into
// data owned elsewhere and kept alive by the view. Making a view never copies
// voxels. Components (for example red, green, blue) are interleaved per voxel.
#include <memory>
#include <vector>

#include "X3DRect.h"
#include "XLockable.h"
#include "XString.h"

enum class XVoxelType : UInt8 { kUInt8, kUInt16, kUInt32, kFloat32 };

inline constexpr size_t GetVoxelTypeSize(XVoxelType type) {
    return type == XVoxelType::kUInt8 ? 1 : type == XVoxelType::kUInt16 ? 2 : 4;
}

class XVolume : public XLockable {
public:
    XVolume(const X3DRect& bounds, XVoxelType type, UInt32 componentCount, std::shared_ptr<const void> owner,
            const void* base, ptrdiff_t rowStride, ptrdiff_t planeStride,
            std::vector<XString> componentNames = {});

    // A volume owning fresh zeroed memory (for tests and generated data).
    static std::unique_ptr<XVolume> MakeOwned(const X3DRect& bounds, XVoxelType type, UInt32 componentCount = 1);

    const X3DRect& GetBounds() const { return itsBounds; }
    XVoxelType GetType() const { return itsType; }
    UInt32 GetComponentCount() const { return itsComponentCount; }
    // The name of component c (1-based); empty when the volume has one component.
    XString GetComponentName(UInt32 c) const;

    // The byte address of voxel (x, y, z) in global coordinates (inside the box).
    const UInt8* GetVoxelAddress(SInt32 x, SInt32 y, SInt32 z) const {
        return itsBase + (z - itsBounds.itsFront) * itsPlaneStride + (y - itsBounds.itsTop) * itsRowStride +
               ptrdiff_t(x - itsBounds.itsLeft) * GetVoxelStride();
    }
    const UInt8* GetBase() const { return itsBase; }
    ptrdiff_t GetRowStride() const { return itsRowStride; }
    ptrdiff_t GetPlaneStride() const { return itsPlaneStride; }
    ptrdiff_t GetVoxelStride() const { return ptrdiff_t(GetVoxelTypeSize(itsType)) * itsComponentCount; }
    // Writable access for volumes whose memory the caller made (MakeOwned).
    UInt8* GetMutableBase() const { return const_cast<UInt8*>(itsBase); }

    // One voxel value as a double (slow; for tests and small tools).
    double GetValue(SInt32 x, SInt32 y, SInt32 z, UInt32 component = 1) const;
    void SetValue(SInt32 x, SInt32 y, SInt32 z, double value, UInt32 component = 1);

    // The data this view keeps alive (to check that views share, not copy).
    const void* GetOwner() const { return itsOwner.get(); }
    // The same data as a shared handle (empty for views that keep nothing alive).
    const std::shared_ptr<const void>& GetOwnerHandle() const { return itsOwner; }

private:
    X3DRect itsBounds;
    XVoxelType itsType;
    UInt32 itsComponentCount;
    std::shared_ptr<const void> itsOwner;
    const UInt8* itsBase;
    ptrdiff_t itsRowStride;
    ptrdiff_t itsPlaneStride;
    std::vector<XString> itsComponentNames;
};
