#pragma once
// The track table: the track-like objects of the session with the columns
// that apply to tracks. A selection change also announces the tracking IDs
// of the selected rows, so that the objects tables can show their objects.
#include "WMeasurementsTable.h"

class WMeasurementsTrackTable : public WMeasurementsTable {
public:
    // Receives (session ID, tracking IDs of the selected rows, in row order).
    using TrackSelectionHandler = std::function<void(UInt32, const std::vector<double>&)>;

    WMeasurementsTrackTable() = default;

    void SetTrackSelectionHandler(TrackSelectionHandler handler) { itsTrackSelectionHandler = std::move(handler); }
    // The "Tracking ID" values of the selected rows that have one.
    std::vector<double> GetSelectedTrackingIDs() const;

protected:
    std::vector<XColumnPair> BuildColumns(const XDataMeasurementSession& session,
                                          const XSessionColumnModel& model) override;
    std::vector<UInt32> BuildRows(const XDataMeasurementSession& session, const XSessionColumnModel& model) override;
    void SelectedObjectsChanged() override;

private:
    TrackSelectionHandler itsTrackSelectionHandler;
};
