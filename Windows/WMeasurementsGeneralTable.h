#pragma once
// The measured-objects table: every object that is not track-like, with the
// columns that apply to the kinds of objects the session holds. It rebinds
// itself when its session changes, and shows in its feedback the objects of
// the tracks a track table of its session announces.
#include "WMeasurementsTable.h"
#include "XListener.h"

class WMeasurementsGeneralTable : public WMeasurementsTable, public XListener {
public:
    // Listens to the application message centre.
    WMeasurementsGeneralTable();

    // A change of the bound session rebinds the table; an
    // XMessageUpdateTrackFeedback of its session shows the tracks' objects.
    void HandleMessage(const XMessage& message) override;

    // The source-data kinds of the session's objects: 1 for regions, 2 for
    // polylines, 0x38 for objects of the outside class 15302.
    static UInt32 GetObjectKinds(const XDataMeasurementSession& session);
    // Whether an object belongs to the track table: a track object, or a
    // region named "Track" + two blanks + a number (a joined track of regions).
    static bool IsTrackLike(const XMeasurementObject& object);

    // Hands to the feedback the shown objects whose "Tracking ID" is one of
    // the given values (the selection of the track table).
    void ShowObjectsOfTracks(UInt32 sessionID, const std::vector<double>& trackingIDs);

protected:
    std::vector<XColumnPair> BuildColumns(const XDataMeasurementSession& session,
                                          const XSessionColumnModel& model) override;
    std::vector<UInt32> BuildRows(const XDataMeasurementSession& session, const XSessionColumnModel& model) override;
};
