#pragma once
// Greedy depth-first walk over a one-voxel-wide skeleton in a byte mask,
// 26-connected: the length of the two longest branches leaving the start.
// Voxels are addressed by pointer offsets; the walk keeps an explicit stack.
#include <array>
#include <utility>

#include "X3DPoint.h"
#include "XMaskVolume.h"

class XPathFinder {
public:
    XPathFinder() = default;

    // The set voxel with the smallest x + y + z (first in z, y, x order), in the
    // mask's own coordinates (0 at its lowest corner). The mask must have a clear
    // one-voxel border; a start on the border is reported.
    X3DPoint FindStartVoxel(const XMaskVolume& mask);

    // (length in voxels, calibrated length) of the skeleton in the mask with the
    // calibration (X, Y, Z). Every visited voxel is cleared: the mask is consumed.
    std::pair<double, double> FindLength(XMaskVolume& mask, double X, double Y, double Z);

    // The number of set voxels among the 26 neighbours of a voxel inside the border.
    int CountNeighbours(const UInt8* voxel) const;
    // The first set neighbour in step order: its pointer offset and the voxel and
    // calibrated step lengths. False when the voxel has no set neighbour.
    bool Step(const UInt8* voxel, ptrdiff_t& offset, double& length, double& calibrated) const;

private:
    void SetUp(const XMaskVolume& mask, double X, double Y, double Z);
    bool HasNeighbour(const UInt8* voxel) const;

    SInt32 itsWidth = 0, itsHeight = 0, itsDepth = 0;
    double itsX = 1, itsY = 1, itsZ = 1;
    double itsXY = 0, itsXZ = 0, itsYZ = 0, itsXYZ = 0;
    std::array<ptrdiff_t, 26> itsOffsets{};
    std::array<double, 26> itsLengths{};
    std::array<double, 26> itsCalibrated{};
};
