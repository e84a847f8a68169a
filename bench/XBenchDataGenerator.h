#pragma once
// The reference dataset of the side-by-side benchmarks, made here with no
// download: a light-sheet-like 3D image of two uint16 channels ("Nuclei":
// non-touching rotated ellipsoids, a fifth of them rod-shaped, with noisy
// intensities; "Spots": small bright spots on the same noisy background), the
// ellipsoids' label image, and a second label image of small spots that
// partly overlap the ellipsoids. Labels are numbered in raster order of each
// object's first voxel, as a connected-component labelling numbers them.
//
// The same options always give the same files, byte for byte: the random
// numbers come from a fixed generator with the conversions written out here,
// and only correctly rounded arithmetic (no libm transcendental) shapes a voxel.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "XVolume.h"

class XBenchDataGenerator {
public:
    struct Options {
        UInt32 itsWidth = 1024, itsHeight = 1024, itsDepth = 64;
        UInt32 itsObjectCount = 10000;  // ellipsoids asked for
        UInt32 itsSpotCount = 20000;    // spots asked for
        double itsMinRadius = 3.0, itsMaxRadius = 12.0;  // ellipsoid semi-axes, voxels
        double itsRodShare = 0.2;                        // the share of rod-shaped ellipsoids
        double itsCalibration[3] = {0.2, 0.2, 0.5};      // micrometres per voxel
        UInt64 itsSeed = 20261213;
    };
    // 64 x 1024 x 1024 voxels, about 10,000 ellipsoids and 20,000 spots.
    static Options GetLargeOptions();
    // 16 x 256 x 256 voxels, about 300 ellipsoids and 600 spots.
    static Options GetSmallOptions();

    struct Files {
        std::filesystem::path itsImage;     // two channels, "Nuclei" and "Spots"
        std::filesystem::path itsLabels;    // the ellipsoids' labels, uint16
        std::filesystem::path itsSpots;     // the spots' labels, uint16
        std::filesystem::path itsManifest;  // what was made, one "key value" a line
    };
    // The files of a dataset folder.
    static Files GetFiles(const std::filesystem::path& folder);

    // Places the objects and paints the volumes.
    explicit XBenchDataGenerator(const Options& options);
    ~XBenchDataGenerator();

    UInt32 GetObjectCount() const { return itsObjectCount; }
    UInt32 GetSpotCount() const { return itsSpotCount; }
    const XVolume& GetNuclei() const { return *itsNuclei; }
    const XVolume& GetSpotsChannel() const { return *itsSpotsChannel; }
    const XVolume& GetLabels() const { return *itsLabels; }
    const XVolume& GetSpotLabels() const { return *itsSpotLabels; }

    // Writes the three TIFF files (ImageJ hyperstacks, uncompressed) and the
    // manifest into `folder`, which is made when absent. The manifest is
    // written last, so its presence says the dataset is complete.
    Files WriteFiles(const std::filesystem::path& folder) const;

private:
    struct Ellipsoid;
    void PlaceEllipsoids();
    void PlaceSpots();
    void AddNoise();

    Options itsOptions;
    std::vector<Ellipsoid> itsEllipsoids;
    UInt32 itsObjectCount = 0, itsSpotCount = 0;
    std::unique_ptr<XVolume> itsNuclei, itsSpotsChannel, itsLabels, itsSpotLabels;
};
