// Reads a region's stream form (bounds, voxel count, run-length mask), then
// checks what it read against itself: the count matches the mask, and the
// set operations with itself give itself back.
#include "RoundTrip.h"
#include "X3DRegion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzHost();
    XMemoryStream in(data, size);
    X3DRegion region;
    try {
        region.ReadStream2(in, 0);
    } catch (const XException&) {
        return 0;
    }
    CheckRoundTrip([&](XStream& out) { region.WriteStream2(out, 0); },
                   [](XStream& in, XStream& out) {
                       X3DRegion again;
                       again.ReadStream2(in, 0);
                       again.WriteStream2(out, 0);
                   });
    if (region.HasMask()) {
        const XMaskVolume& mask = *region.GetMaskVolume();
        UInt64 set = 0;
        for (size_t i = 0; i < mask.GetSize(); ++i) set += mask.GetData()[i] != 0;
        FuzzCheck(set == region.GetVolume(), "the voxel count differs from the mask");
    }
    // Boxes beyond a quarter of a million voxels are left at the stream
    // checks: the set operations below walk every voxel, slowly when fuzzing.
    if (region.GetBounds().GetVolume() > (UInt64(1) << 18)) return 0;
    FuzzCheck(region.Union(region) == region, "union with itself");
    FuzzCheck(region.Sect(region) == region, "intersection with itself");
    FuzzCheck(region.IsEmpty() || region.Intersects(region), "a region misses itself");
    X3DPointF centroid, calibrated;
    region.CalculateCentroid(X3DPointF(1, 1, 1), centroid, calibrated);
    return 0;
}
