#pragma once
// Reads tracks from a CSV file of spots, one spot per line, under a header
// line that names the columns. Header names are matched without regard to
// case, blanks, '_', '-', '.' or a trailing unit in brackets ("x [px]"):
//
//   track ID        track_id, track, particle (TRACK_ID, "Track ID" ...)
//   frame, from 0   frame, t (FRAME ...)
//   timepoint, from 1  timepoint, tp ("time point" ...)
//   x, y, z         x, position_x, pos_x (POSITION_X ...); z may be left out (z = 0)
//
// Exactly one time column must be present; a time in seconds (POSITION_T)
// is not a frame number and is not taken. Positions are in voxels. Other
// columns are ignored. The delimiter is the header's: comma, else tab, else
// semicolon; fields may be quoted ("" inside quotes is a quote). Blank lines
// and lines starting with '#' are skipped, as are up to three description
// rows right after the header (rows whose track ID and x are both not
// numbers, as some tracking programs write). A spot with an empty track ID
// belongs to no track and is counted, not read.
//
// The file is untrusted: anything else it cannot read is an
// XException(kErrFile) naming the file and line.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "XTypes.h"

class XTrackCsvReader {
public:
    struct Spot {
        UInt64 itsLine = 0;       // in the file, from 1
        UInt32 itsTimepoint = 0;  // from 1
        double itsPosition[3] = {0, 0, 0};
    };
    struct Track {
        UInt64 itsID = 0;
        std::vector<Spot> itsSpots;  // in file order
    };
    struct Result {
        std::vector<Track> itsTracks;  // by ascending track ID
        UInt64 itsSpotCount = 0;
        UInt64 itsUntrackedSpots = 0;
        bool itsFramesFromZero = false;  // the time column was a frame column
    };

    static Result ReadFile(const std::filesystem::path& path);
    // `source` names the text in messages.
    static Result Read(std::istream& in, const std::string& source);
};
