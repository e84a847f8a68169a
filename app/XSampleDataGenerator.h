#pragma once
// Makes the bundled sample data: a small, realistic 4D image of two
// channels ("DAPI", nuclei as textured ellipsoids; "Spots", small bright
// spots inside and outside the nuclei) over a few timepoints, everything
// moving a little from one timepoint to the next, with 16-bit intensities
// and noise; the nuclei's label image; and the spots' tracks. The same
// options always give the same data, byte for byte.
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "XVolume.h"

class XSampleDataGenerator {
public:
    struct Options {
        UInt32 itsWidth = 256, itsHeight = 256, itsDepth = 24;
        UInt32 itsTimepoints = 3;
        UInt32 itsNucleusCount = 36;
        // Spots outside the nuclei; each nucleus holds one to four more.
        UInt32 itsOutsideSpotCount = 20;
        std::array<double, 3> itsCalibration = {0.2, 0.2, 0.5};  // micrometres per voxel
        double itsFrameInterval = 30.0;                         // seconds
        UInt64 itsSeed = 20240611;
    };

    // A position in voxels at each timepoint (index t - 1).
    using Path = std::vector<std::array<double, 3>>;

    struct Nucleus {
        UInt32 itsLabel;                  // from 1, the same at every timepoint
        Path itsCentres;
        std::array<double, 3> itsRadii;   // semi-axes in voxels
        double itsBrightness;
        double itsTexturePhase;
    };
    struct Spot {
        UInt32 itsTrack;                  // from 1
        UInt32 itsNucleus;                // the label of the nucleus holding it, 0 outside
        Path itsPositions;
        double itsAmplitude;
    };
    struct Files {
        std::filesystem::path itsImage;   // two channels, uint16
        std::filesystem::path itsLabels;  // one channel, uint16, label n = nucleus n
        std::filesystem::path itsTracks;  // CSV: track_id,timepoint,x,y,z (timepoint from 1, voxels)
        std::filesystem::path itsTracedLines;  // SWC in micrometres: a branched tree and a filament
    };

    static constexpr const char* kNucleiChannel = "DAPI";
    static constexpr const char* kSpotsChannel = "Spots";

    XSampleDataGenerator();
    explicit XSampleDataGenerator(const Options& options);

    const Options& GetOptions() const { return itsOptions; }
    const std::vector<Nucleus>& GetNuclei() const { return itsNuclei; }
    const std::vector<Spot>& GetSpots() const { return itsSpots; }
    X3DRect GetBounds() const;

    // The volumes of timepoint t (from 1).
    std::unique_ptr<XVolume> MakeNucleiVolume(UInt32 t) const;
    std::unique_ptr<XVolume> MakeSpotsVolume(UInt32 t) const;
    std::unique_ptr<XVolume> MakeLabelVolume(UInt32 t) const;

    // Writes "<base>.tif", "<base>-labels.tif", "<base>-tracks.csv" and
    // "<base>-traced.swc" into `folder` (made when absent); XException(kErrFile)
    // when it cannot.
    Files WriteFiles(const std::filesystem::path& folder, const std::string& base = "sample") const;

private:
    // The traced lines as SWC text: a tree of three dendrites, one of them
    // forked, around the image's centre, and a straight filament near a corner.
    std::string MakeTracedLines() const;

    Options itsOptions;
    std::vector<Nucleus> itsNuclei;
    std::vector<Spot> itsSpots;
};
