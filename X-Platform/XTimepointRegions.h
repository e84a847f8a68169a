#pragma once
// The region objects of a measurement session grouped by timepoint: for each
// positive "Timepoint" value, the region objects holding exactly that value,
// in row order, with a box index over their bounds. Objects of other
// classes, and regions whose timepoint is 0, negative or not a number, are
// in no group.
#include <map>
#include <mutex>
#include <memory>
#include <vector>

#include "XBoxCandidateIndex.h"

class XDataMeasurementSession;
class XRegionMeasurementObject;

class XTimepointRegions {
public:
    explicit XTimepointRegions(const XDataMeasurementSession& session);

    // The region objects at timepoint t, in row order (empty when none).
    const std::vector<const XRegionMeasurementObject*>& GetObjects(double t) const;
    // Positions in GetObjects(t) of the objects whose boxes may share a voxel
    // with `box` (the loose box pretest), ascending.
    void FindCandidates(double t, const X3DRect& box, std::vector<UInt32>& candidates) const;

private:
    struct XGroup {
        std::vector<const XRegionMeasurementObject*> itsObjects;
        // Made on first use, once, whichever thread asks first.
        mutable std::unique_ptr<XBoxCandidateIndex> itsIndex;
        mutable std::once_flag itsIndexMade;
    };
    const XGroup* FindGroup(double t) const;

    std::map<double, XGroup> itsGroups;
};
