#pragma once
// The memory layout of a byte mask or a byte buffer, for walking its voxels
// by offsets. The data stays owned by the volume; lock it while reading.
#include "XHyperBuffer.h"
#include "XHyperLayout.h"
#include "XMaskVolume.h"

class XLayoutForVolumeTool {
public:
    static XHyperLayout<3, unsigned char> GetLayoutForVolume(XMaskVolume& volume);
    static XHyperLayout<3, const unsigned char> GetLayoutForVolume(const XMaskVolume& volume);
    static XHyperLayout<3, unsigned char> GetLayoutForVolume(XHyperBuffer<3, unsigned char>& buffer);
    static XHyperLayout<3, const unsigned char> GetLayoutForVolume(const XHyperBuffer<3, unsigned char>& buffer);
};
