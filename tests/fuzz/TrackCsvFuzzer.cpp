// Reads a track table (CSV of spots) as import-tracks does, then checks what
// it read: tracks in ascending ID order, every spot counted once, every
// timepoint counted from 1, every position a finite number.
#include <cmath>
#include <sstream>

#include "FuzzHost.h"
#include "XException.h"
#include "XTrackCsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzHost();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    XTrackCsvReader::Result result;
    try {
        result = XTrackCsvReader::Read(in, "tracks.csv");
    } catch (const XException&) {
        return 0;
    }
    UInt64 spots = result.itsUntrackedSpots;
    for (size_t i = 0; i < result.itsTracks.size(); ++i) {
        const XTrackCsvReader::Track& track = result.itsTracks[i];
        FuzzCheck(i == 0 || result.itsTracks[i - 1].itsID < track.itsID, "tracks out of order");
        FuzzCheck(!track.itsSpots.empty(), "a track without spots");
        for (const XTrackCsvReader::Spot& spot : track.itsSpots) {
            FuzzCheck(spot.itsTimepoint >= 1, "a timepoint below 1");
            FuzzCheck(spot.itsLine >= 2, "a spot on the header line");
            for (double v : spot.itsPosition) FuzzCheck(std::isfinite(v), "a position that is not finite");
        }
        spots += track.itsSpots.size();
    }
    FuzzCheck(spots == result.itsSpotCount, "spots counted twice or not at all");
    return 0;
}
