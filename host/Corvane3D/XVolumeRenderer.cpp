/*
 * Keeps region and polyline feedback in two maps that draw their keys from one shared counter, so
 * a region and a polyline never get the same ID. Removing erases the entry and does not give its
 * number back to the counter.
 */
#include "XVolumeRenderer.h"

void XVolumeRenderer::UpdateRegionFeedback(const X3DRegion& region, const XARGB32Colour& colour, UInt32 mode,
                                           UInt32 id) {
    // Update only replaces an entry already kept; unlike the Add calls it never inserts, so an
    // unknown or removed ID stays absent.
    auto it = itsRegions.find(id);
    if (it != itsRegions.end()) it->second = {region, colour, mode};
}

UInt32 XVolumeRenderer::AddRegionFeedback(const X3DRegion& region, const XARGB32Colour& colour, UInt32 mode) {
    itsRegions[itsNextID] = {region, colour, mode};
    // Returns the ID just stored and then advances the counter: the first Add answers 1, the next
    // 2, whichever map it went into.
    return itsNextID++;
}

void XVolumeRenderer::UpdatePolyLineFeedback(const X3DPolyLine& polyLine, const XPolyLineDisplayHelper& style,
                                             const XARGB32Colour& colour, UInt32 id) {
    auto it = itsPolyLines.find(id);
    if (it != itsPolyLines.end()) it->second = {polyLine, style, colour};
}

UInt32 XVolumeRenderer::AddPolyLineFeedback(const X3DPolyLine& polyLine, const XPolyLineDisplayHelper& style,
                                            const XARGB32Colour& colour) {
    itsPolyLines[itsNextID] = {polyLine, style, colour};
    return itsNextID++;
}

void XVolumeRenderer::RemoveRegionFeedback(UInt32 id) { itsRegions.erase(id); }

void XVolumeRenderer::RemovePolyLineFeedback(UInt32 id) { itsPolyLines.erase(id); }
