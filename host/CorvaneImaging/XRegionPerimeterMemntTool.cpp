/*
 * Measures a region's perimeter by counting the exposed voxel sides in each x-y plane. Sides
 * facing left or right and sides facing up or down are kept apart, so the calibrated perimeter can
 * weight each kind by its own pixel size. A region without a mask counts only the outer sides of
 * every plane, while a masked region is scanned row by row under a read lock.
 */
#include "XRegionPerimeterMemntTool.h"

#include "XLockable.h"

void XRegionPerimeterMemntTool::ApplyTool(const X3DRegion& region, double X, double Y, double& perimeter,
                                          double& calibratedPerimeter) {
    perimeter = calibratedPerimeter = 0.0;
    if (region.IsEmpty()) return;
    const X3DRect& box = region.GetBounds();
    const UInt64 width = UInt64(box.GetWidth()), height = UInt64(box.GetHeight()), depth = UInt64(box.GetDepth());
    // Sides facing left or right, and sides facing up or down.
    UInt64 sidesAlongY = 0, sidesAlongX = 0;
    const XMaskVolume* mask = region.GetMaskVolume();
    if (!mask) {
        // A full box of width 5 and height 3 has 2·3 = 6 left or right sides and 2·5 = 10 top or
        // bottom sides per plane, a perimeter of 16.
        sidesAlongY = 2 * height * depth;
        sidesAlongX = 2 * width * depth;
    } else {
        XLock lock(*mask, kLockRead);
        const ptrdiff_t rowStride = mask->GetRowStride();
        const UInt8* row = mask->GetData();
        for (UInt64 z = 0; z < depth; ++z) {
            for (UInt64 y = 0; y < height; ++y, row += rowStride) {
                const UInt8* above = y > 0 ? row - rowStride : nullptr;
                const UInt8* below = y + 1 < height ? row + rowStride : nullptr;
                bool previous = false;
                for (UInt64 x = 0; x < width; ++x) {
                    const bool set = row[x] != 0;
                    sidesAlongY += set != previous;  // a change between neighbours is one exposed side
                    previous = set;
                    if (!set) continue;
                    // Rows outside the box count as clear, so set voxels in the first and last
                    // rows expose their outer sides.
                    sidesAlongX += !above || !above[x];
                    sidesAlongX += !below || !below[x];
                }
                sidesAlongY += previous;  // the last pixel's right side
            }
        }
    }
    perimeter = double(sidesAlongY + sidesAlongX);
    calibratedPerimeter = double(sidesAlongY) * Y + double(sidesAlongX) * X;
}
