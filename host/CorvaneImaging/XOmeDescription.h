#pragma once
// The OME-XML image description of an OME-TIFF file, as far as reading the
// first image's planes needs it: sizes, dimension order, physical sizes,
// channel names, the time increment and plane times, and which file pages
// (IFDs) hold which planes. Lengths are in micrometres and times in seconds.
#include <optional>
#include <string_view>
#include <vector>

#include "XString.h"

class XOmeDescription {
public:
    // True when the text holds an OME element.
    static bool IsOME(std::string_view text);
    // The first image's Pixels element and what it holds; itsHasPixels is
    // false when there is none. Values that cannot be read stay unset.
    static XOmeDescription Parse(std::string_view text);

    struct TiffData {
        UInt64 itsIFD = 0;
        UInt64 itsFirstZ = 0, itsFirstC = 0, itsFirstT = 0;
        std::optional<UInt64> itsPlaneCount;
        bool itsHasIFD = false;
        // The file named by a UUID child, empty when the planes are in this file.
        XString itsFileName;
    };
    struct Plane {
        UInt64 itsTheZ = 0, itsTheC = 0, itsTheT = 0;
        std::optional<double> itsDeltaT;  // seconds
    };

    bool itsHasPixels = false;
    std::optional<UInt64> itsSizeX, itsSizeY, itsSizeZ, itsSizeC, itsSizeT;
    XString itsDimensionOrder;  // for example "XYZCT"
    std::optional<double> itsPhysicalSize[3];
    std::optional<double> itsTimeIncrement;
    // One entry per Channel element (empty names stay empty), with its samples per pixel.
    std::vector<XString> itsChannelNames;
    std::vector<UInt64> itsChannelSamples;
    std::vector<TiffData> itsTiffData;
    std::vector<Plane> itsPlanes;
};
