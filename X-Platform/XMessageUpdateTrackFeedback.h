#pragma once
// Spoken through the application message centre by a track table after its
// selection changed: the session and the tracking IDs of the selected
// tracks, so that the measured-objects tables of that session show the
// objects of those tracks.
#include <memory>
#include <vector>

#include "XMessage.h"
#include "XTypes.h"

class XMessageUpdateTrackFeedback : public XMessage {
public:
    XMessageUpdateTrackFeedback(XSpeaker* speaker, UInt32 sessionID, std::vector<double> trackingIDs)
        : XMessage(speaker), itsSessionID(sessionID), itsTrackingIDs(std::move(trackingIDs)) {}

    UInt32 GetSessionID() const { return itsSessionID; }
    const std::vector<double>& GetTrackingIDs() const { return itsTrackingIDs; }
    std::unique_ptr<XMessage> Clone() const override { return std::make_unique<XMessageUpdateTrackFeedback>(*this); }

private:
    UInt32 itsSessionID;
    std::vector<double> itsTrackingIDs;
};
