/*
 * Shows the track-like objects of a session with the columns filtered for track source data,
 * hidden columns left out. A selection change first runs the base feedback. It then collects the
 * Tracking ID values of the selected rows, hands them to the optional handler and broadcasts them
 * in an XMessageUpdateTrackFeedback.
 */
#include "WMeasurementsTrackTable.h"

#include <cmath>

#include "WMeasurementsGeneralTable.h"
#include "XAppMessageCentre.h"
#include "XMessageUpdateTrackFeedback.h"
#include "XSessionColumnModel.h"
#include "XSourceData.h"

std::vector<XColumnPair> WMeasurementsTrackTable::BuildColumns(const XDataMeasurementSession&,
                                                               const XSessionColumnModel& model) {
    // Filters the model's columns to those for kSourceDataTrack, then drops the hidden ones.
    return RemoveHiddenColumns(XSessionColumnModel::FilterColumns(model.GetColumns(), kSourceDataTrack));
}

std::vector<UInt32> WMeasurementsTrackTable::BuildRows(const XDataMeasurementSession& session,
                                                       const XSessionColumnModel& model) {
    std::vector<UInt32> rows;
    // Rows keep the model's order. Indices with no object, or whose object is not track-like, are
    // dropped.
    for (UInt32 index : model.GetRows()) {
        const XMeasurementObject* object = session.GetRow(index);
        if (object && WMeasurementsGeneralTable::IsTrackLike(*object)) rows.push_back(index);
    }
    return rows;
}

std::vector<double> WMeasurementsTrackTable::GetSelectedTrackingIDs() const {
    std::vector<double> ids;
    // With no session bound the list is empty.
    if (GetSessionID() == 0) return ids;
    auto session = OpenSession();
    for (UInt32 index : GetSelectedObjects()) {
        // Selected indices past the session's row count are skipped.
        if (index >= session->GetRowCount()) continue;
        const XMeasurementObject* object = session->GetRow(index);
        // A missing object and a NaN value are both treated as having no tracking ID.
        double id = object ? object->GetValue("Tracking ID") : std::nan("");
        if (!std::isnan(id)) ids.push_back(id);
    }
    return ids;
}

void WMeasurementsTrackTable::SelectedObjectsChanged() {
    WMeasurementsTable::SelectedObjectsChanged();
    std::vector<double> trackingIDs = GetSelectedTrackingIDs();
    // The handler runs before the IDs are moved into the message, so it still sees the full list.
    if (itsTrackSelectionHandler) itsTrackSelectionHandler(GetSessionID(), trackingIDs);
    XAppMessageCentre::GetAppMessageCentre().SpeakMessage(
        XMessageUpdateTrackFeedback(this, GetSessionID(), std::move(trackingIDs)));
}
