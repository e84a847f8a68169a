/*
 * Implements the view's construction, the packed owned buffer, component names and single-voxel
 * access. Each accessor finds a component by byte address, then converts it to or from double with
 * memcpy.
 */
#include "XVolume.h"

#include <cstring>

// A component count of 0 is stored as 1, so voxel strides and component offsets never use zero
// components.
XVolume::XVolume(const X3DRect& bounds, XVoxelType type, UInt32 componentCount, std::shared_ptr<const void> owner,
                 const void* base, ptrdiff_t rowStride, ptrdiff_t planeStride, std::vector<XString> componentNames)
    : itsBounds(bounds), itsType(type), itsComponentCount(componentCount ? componentCount : 1),
      itsOwner(std::move(owner)), itsBase(static_cast<const UInt8*>(base)), itsRowStride(rowStride),
      itsPlaneStride(planeStride), itsComponentNames(std::move(componentNames)) {}

std::unique_ptr<XVolume> XVolume::MakeOwned(const X3DRect& bounds, XVoxelType type, UInt32 componentCount) {
    // The strides are packed with no padding. For example, a 10×4×3 box of kUInt16 with 3
    // components gives a 6-byte voxel, a 60-byte row and a 240-byte plane, and allocates 720
    // bytes.
    const ptrdiff_t voxel = ptrdiff_t(GetVoxelTypeSize(type)) * (componentCount ? componentCount : 1);
    const ptrdiff_t row = voxel * bounds.GetWidth();
    const ptrdiff_t plane = row * bounds.GetHeight();
    auto memory = std::make_shared<std::vector<UInt8>>(size_t(plane) * size_t(bounds.GetDepth()), 0);
    // The pointer is taken before the vector's handle moves into the volume; the buffer itself
    // does not move, so the view's base stays valid while the volume holds the owner.
    const void* base = memory->data();
    return std::make_unique<XVolume>(bounds, type, componentCount, std::move(memory), base, row, plane);
}

XString XVolume::GetComponentName(UInt32 c) const {
    // Names are stored from component 1 onward, so name c sits at index c-1. For c of 0 or c past
    // the list, the result is empty.
    if (itsComponentCount <= 1 || c == 0 || c > itsComponentNames.size()) return XString();
    return itsComponentNames[c - 1];
}

double XVolume::GetValue(SInt32 x, SInt32 y, SInt32 z, UInt32 component) const {
    // Components are 1-based and interleaved, each taking GetVoxelTypeSize bytes within the voxel.
    const UInt8* p = GetVoxelAddress(x, y, z) + (component - 1) * GetVoxelTypeSize(itsType);
    switch (itsType) {
    case XVoxelType::kUInt8: return *p;
    case XVoxelType::kUInt16: { UInt16 v; std::memcpy(&v, p, 2); return v; }
    case XVoxelType::kUInt32: { UInt32 v; std::memcpy(&v, p, 4); return v; }
    case XVoxelType::kFloat32: { float v; std::memcpy(&v, p, 4); return v; }
    }
    return 0;
}

void XVolume::SetValue(SInt32 x, SInt32 y, SInt32 z, double value, UInt32 component) {
    UInt8* p = const_cast<UInt8*>(GetVoxelAddress(x, y, z)) + (component - 1) * GetVoxelTypeSize(itsType);
    switch (itsType) {
    // Integer types take the value by static_cast, so in-range fractions are truncated toward
    // zero: 2.7 stores 2.
    case XVoxelType::kUInt8: *p = static_cast<UInt8>(value); break;
    case XVoxelType::kUInt16: { UInt16 v = static_cast<UInt16>(value); std::memcpy(p, &v, 2); break; }
    case XVoxelType::kUInt32: { UInt32 v = static_cast<UInt32>(value); std::memcpy(p, &v, 4); break; }
    case XVoxelType::kFloat32: { float v = static_cast<float>(value); std::memcpy(p, &v, 4); break; }
    }
}
