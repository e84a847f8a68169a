/*
 * Builds a three-dimensional layout over the contiguous bytes of a mask or a byte buffer; all four
 * overloads share one helper and differ only in constness and source type.
 */
#include "XLayoutForVolumeTool.h"

namespace {
template <class T>
XHyperLayout<3, T> LayoutOf(const X3DRect& box, T* data) {
    XHyperLayout<3, T> layout;
    layout.itsOrigin = {box.itsLeft, box.itsTop, box.itsFront};
    layout.itsDimensions = {UInt32(box.GetWidth()), UInt32(box.GetHeight()), UInt32(box.GetDepth())};
    // Strides count elements with x fastest: for a 10×4×3 box x steps by 1, y by 10 and z by 40,
    // so voxel (x,y,z) sits at (x-left) + 10·(y-top) + 40·(z-front).
    layout.itsStrides = {1, ptrdiff_t(box.GetWidth()), ptrdiff_t(box.GetWidth()) * box.GetHeight()};
    layout.itsData = data;
    return layout;
}
}  // namespace

XHyperLayout<3, unsigned char> XLayoutForVolumeTool::GetLayoutForVolume(XMaskVolume& volume) {
    return LayoutOf(volume.GetBounds(), volume.GetData());
}

XHyperLayout<3, const unsigned char> XLayoutForVolumeTool::GetLayoutForVolume(const XMaskVolume& volume) {
    return LayoutOf(volume.GetBounds(), volume.GetData());
}

XHyperLayout<3, unsigned char> XLayoutForVolumeTool::GetLayoutForVolume(XHyperBuffer<3, unsigned char>& buffer) {
    return LayoutOf(buffer.GetBounds(), buffer.GetData());
}

XHyperLayout<3, const unsigned char> XLayoutForVolumeTool::GetLayoutForVolume(
    const XHyperBuffer<3, unsigned char>& buffer) {
    return LayoutOf(buffer.GetBounds(), buffer.GetData());
}
