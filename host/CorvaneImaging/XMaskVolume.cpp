/*
 * Keeps a mask as one contiguous byte vector sized to its box's volume, so copying, filling and
 * counting all work straight on that vector.
 */
#include "XMaskVolume.h"

#include <algorithm>
#include <cstring>

XMaskVolume::XMaskVolume(const X3DRect& bounds, UInt8 fill) : itsBounds(bounds), itsData(bounds.GetVolume(), fill) {}

void XMaskVolume::CopyIn(const XMaskVolume& source) {
    X3DRect common = itsBounds.Intersection(source.GetBounds());
    if (common.IsEmpty()) return;
    // Only the overlap of the two boxes is copied, one row at a time, because each overlap row is
    // contiguous in both masks.
    const size_t rowBytes = size_t(common.GetWidth());
    for (SInt32 z = common.itsFront; z < common.itsBack; ++z)
        for (SInt32 y = common.itsTop; y < common.itsBottom; ++y)
            std::memcpy(itsData.data() + OffsetOf(common.itsLeft, y, z),
                        source.GetData() + source.OffsetOf(common.itsLeft, y, z), rowBytes);
}

void XMaskVolume::Fill(UInt8 value) { std::fill(itsData.begin(), itsData.end(), value); }

UInt64 XMaskVolume::CountSet() const {
    return static_cast<UInt64>(itsData.size() - std::count(itsData.begin(), itsData.end(), UInt8(0)));
}
