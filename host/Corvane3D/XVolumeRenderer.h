#pragma once
// The volume renderer of a display's 3D pane, as far as feedback goes: it
// keeps region feedback (filled or outline) and polyline feedback by ID, and
// the pane draws what it keeps with the volume. IDs start at 1 and are never
// given twice; 0 means none.
#include <map>

#include "X3DPolyLine.h"
#include "X3DRegion.h"
#include "XARGB32Colour.h"
#include "XPolyLineDisplayHelper.h"

class XVolumeRenderer {
public:
    static constexpr UInt32 kModeFilled = 0;
    static constexpr UInt32 kModeOutline = 1;

    struct RegionFeedback {
        X3DRegion itsRegion;
        XARGB32Colour itsColour;
        UInt32 itsMode = kModeFilled;
    };
    struct PolyLineFeedback {
        X3DPolyLine itsPolyLine;
        XPolyLineDisplayHelper itsStyle;
        XARGB32Colour itsColour;
    };

    virtual ~XVolumeRenderer() = default;

    virtual bool AcceptsRegionFeedback() const { return true; }
    virtual bool AcceptsPolyLineFeedback() const { return true; }
    // Updating an ID that is not kept does nothing.
    virtual void UpdateRegionFeedback(const X3DRegion& region, const XARGB32Colour& colour, UInt32 mode, UInt32 id);
    virtual UInt32 AddRegionFeedback(const X3DRegion& region, const XARGB32Colour& colour, UInt32 mode);
    virtual void UpdatePolyLineFeedback(const X3DPolyLine& polyLine, const XPolyLineDisplayHelper& style,
                                        const XARGB32Colour& colour, UInt32 id);
    virtual UInt32 AddPolyLineFeedback(const X3DPolyLine& polyLine, const XPolyLineDisplayHelper& style,
                                       const XARGB32Colour& colour);
    virtual void RemoveRegionFeedback(UInt32 id);
    virtual void RemovePolyLineFeedback(UInt32 id);

    const std::map<UInt32, RegionFeedback>& GetRegionFeedback() const { return itsRegions; }
    const std::map<UInt32, PolyLineFeedback>& GetPolyLineFeedback() const { return itsPolyLines; }

private:
    UInt32 itsNextID = 1;
    std::map<UInt32, RegionFeedback> itsRegions;
    std::map<UInt32, PolyLineFeedback> itsPolyLines;
};
