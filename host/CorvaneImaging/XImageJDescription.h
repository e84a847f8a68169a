#pragma once
// The ImageJ image description: "key=value" lines beginning with "ImageJ=",
// giving the hyperstack's channels, slices and frames (pages ordered channel
// fastest, then slice, then frame), the length unit, the slice spacing and
// the frame interval.
#include <optional>
#include <string_view>

#include "XString.h"

class XImageJDescription {
public:
    // True when the text is an ImageJ description.
    static bool IsImageJ(std::string_view text);
    // The keys this reader knows; other keys and malformed lines are ignored.
    static XImageJDescription Parse(std::string_view text);
    // The description text for a hyperstack written by this program.
    XString Format() const;

    std::optional<UInt64> itsImages, itsChannels, itsSlices, itsFrames;
    // Slice spacing in `itsUnit`.
    std::optional<double> itsSpacing;
    // Frame interval in `itsTimeUnit` (seconds when no unit is given).
    std::optional<double> itsFrameInterval;
    XString itsUnit;
    XString itsTimeUnit;
};
