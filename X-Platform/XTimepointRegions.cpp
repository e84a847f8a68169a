/*
 * Sorts a session's region objects into groups keyed by their "Timepoint" value, then answers
 * queries by timepoint. A query returns either the group's objects or, through a box index built
 * on first use per group, the positions of the objects whose boxes may meet a query box.
 */
#include "XTimepointRegions.h"

#include "XDataMeasurementSession.h"
#include "XRegionMeasurementObject.h"

XTimepointRegions::XTimepointRegions(const XDataMeasurementSession& session) {
    for (size_t row = 0; row < session.GetRowCount(); ++row) {
        const auto* region = dynamic_cast<const XRegionMeasurementObject*>(session.GetRow(row));
        if (!region) continue;
        const double t = region->GetValue("Timepoint");
        // The comparison is false for NaN, so NaN timepoints are left out; operator[] creates the
        // group with its first object.
        if (t > 0.0) itsGroups[t].itsObjects.push_back(region);
    }
}

const XTimepointRegions::XGroup* XTimepointRegions::FindGroup(double t) const {
    auto it = itsGroups.find(t);
    return it == itsGroups.end() ? nullptr : &it->second;
}

const std::vector<const XRegionMeasurementObject*>& XTimepointRegions::GetObjects(double t) const {
    static const std::vector<const XRegionMeasurementObject*> kNone;
    const XGroup* group = FindGroup(t);
    return group ? group->itsObjects : kNone;
}

void XTimepointRegions::FindCandidates(double t, const X3DRect& box, std::vector<UInt32>& candidates) const {
    candidates.clear();
    const XGroup* group = FindGroup(t);
    if (!group) return;
    // call_once builds each group's index at most once, even under concurrent queries; its boxes
    // follow itsObjects' order, so candidate numbers are positions in GetObjects(t).
    std::call_once(group->itsIndexMade, [group] {
        std::vector<X3DRect> boxes;
        boxes.reserve(group->itsObjects.size());
        for (const XRegionMeasurementObject* object : group->itsObjects) boxes.push_back(object->GetRegion().GetBounds());
        group->itsIndex = std::make_unique<XBoxCandidateIndex>(std::move(boxes));
    });
    group->itsIndex->FindCandidates(box, candidates);
}
