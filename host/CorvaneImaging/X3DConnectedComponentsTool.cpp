/*
 * Labels the connected pieces of a region and builds their regions only when asked. ApplyTool
 * feeds each mask row into an XRunComponents and keeps it, so that GetComponents can make the
 * regions later from the same runs.
 */
#include "X3DConnectedComponentsTool.h"

#include "XLockable.h"

X3DConnectedComponentsTool::X3DConnectedComponentsTool(UInt32 connectivity) : itsConnectivity(connectivity) {}

X3DConnectedComponentsTool::~X3DConnectedComponentsTool() = default;

UInt32 X3DConnectedComponentsTool::ApplyTool(const X3DRegion& region) {
    itsComponents.clear();
    itsRuns.reset();
    itsCount = 0;
    // Marked as made so that GetComponents returns itsComponents as filled here for the empty and
    // maskless cases.
    itsComponentsMade = true;
    if (region.IsEmpty()) return 0;
    const XMaskVolume* mask = region.GetMaskVolume();
    if (!mask) {
        // A plain box is one piece.
        itsComponents.push_back(region);
        itsCount = 1;
        return itsCount;
    }
    const X3DRect& box = region.GetBounds();
    itsRuns = std::make_unique<XRunComponents>(box, itsConnectivity);
    {
        XLock lock(*mask, kLockRead);
        // One pointer walks every row of every plane, moving by the row stride each time.
        const UInt8* row = mask->GetData();
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y, row += mask->GetRowStride())
                itsRuns->AddMaskRow(row, box.itsLeft, box.GetWidth(), y, z);
    }
    itsCount = itsRuns->CountComponents();
    // From here the regions are built from itsRuns on the first GetComponents call.
    itsComponentsMade = false;
    return itsCount;
}

const std::vector<X3DRegion>& X3DConnectedComponentsTool::GetComponents() const {
    if (!itsComponentsMade && itsRuns) itsComponents = itsRuns->MakeRegions();
    itsComponentsMade = true;
    return itsComponents;
}
