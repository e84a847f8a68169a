#include "XRegionRuns.h"

#include <cstdint>

#include "XException.h"

XRegionRuns::XRegionRuns(const X3DRect& bounds, size_t runCount) : itsBounds(bounds) {
    // Run positions are 32-bit: a region holds at most 2^32 - 1 voxels, so at most that many runs.
    if (runCount > UINT32_MAX) throw XException(kErrBadArgument, "region too large");
    itsRowStarts.resize(size_t(bounds.GetHeight()) * size_t(bounds.GetDepth()) + 1);
    itsRuns.reserve(runCount);
}

void XRegionRuns::Finish() {
    if (itsRuns.size() > UINT32_MAX) throw XException(kErrBadArgument, "region too large");
    while (itsFilledRows < itsRowStarts.size()) itsRowStarts[itsFilledRows++] = UInt32(itsRuns.size());
}
