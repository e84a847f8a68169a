#pragma once
// A small image with known objects, written as TIFF files for the measuring
// tests: 12 x 10 x 4 voxels, 2 timepoints, 16-bit channels "DAPI" and "GFP",
// 0.5 x 0.5 x 2 µm per voxel, 10 s between timepoints.
//
// DAPI is 100 + x + 10 y + 100 z + 1000 (t - 1): a region's DAPI mean is
// that formula at its centroid. GFP is 7 with bright blobs (voxels of 50 and
// more) for threshold finding:
//   t1: A, five face-connected voxels at x 1-3, y 1-2, z 0-1 (one of them
//       exactly 50, beside a voxel of 49 that is no part of it);
//       B, two voxels at (6..7, 8, 3); C, three voxels touching only at corners
//       ((10,2,1), (11,3,2), (10,4,1)): one object when 26-connected.
//   t2: A moved one voxel along x.
// The label image (one 16-bit channel):
//   t1: label 3, the box x 1-2, y 1-3, z 0-1 (12 voxels); label 7, four voxels
//       (8,6,2), (9,6,2), (9,7,2), (9,7,3); label 1000, the voxel (5,5,3).
//   t2: label 3, the box x 2-3, y 1-3, z 1-2.
#include <filesystem>
#include <memory>
#include <vector>

#include "XTiffWriter.h"
#include "XVolume.h"

namespace labelled_image {

inline constexpr UInt32 kWidth = 12, kHeight = 10, kDepth = 4, kTimepoints = 2;
inline constexpr double kCalibration[3] = {0.5, 0.5, 2.0};
inline constexpr double kFrameInterval = 10.0;

inline double Dapi(UInt32 t, SInt32 x, SInt32 y, SInt32 z) { return 100 + x + 10 * y + 100 * z + 1000.0 * (t - 1); }

struct Voxel {
    SInt32 x, y, z;
};

// The labelled voxels of each timepoint (index t - 1), by label.
inline std::vector<std::vector<std::pair<UInt16, std::vector<Voxel>>>> Labels() {
    auto box = [](SInt32 x0, SInt32 x1, SInt32 y0, SInt32 y1, SInt32 z0, SInt32 z1) {
        std::vector<Voxel> voxels;
        for (SInt32 z = z0; z <= z1; ++z)
            for (SInt32 y = y0; y <= y1; ++y)
                for (SInt32 x = x0; x <= x1; ++x) voxels.push_back({x, y, z});
        return voxels;
    };
    return {{{3, box(1, 2, 1, 3, 0, 1)}, {7, {{8, 6, 2}, {9, 6, 2}, {9, 7, 2}, {9, 7, 3}}}, {1000, {{5, 5, 3}}}},
            {{3, box(2, 3, 1, 3, 1, 2)}}};
}

// The GFP voxels above the background of 7 at timepoint t, with their values.
inline std::vector<std::pair<Voxel, double>> Blobs(UInt32 t) {
    const SInt32 dx = SInt32(t) - 1;
    std::vector<std::pair<Voxel, double>> blobs = {{{1 + dx, 1, 0}, 60}, {{2 + dx, 1, 0}, 60}, {{3 + dx, 1, 0}, 50},
                                                   {{1 + dx, 2, 0}, 60}, {{1 + dx, 1, 1}, 70}, {{4 + dx, 1, 0}, 49}};
    if (t == 1)
        blobs.insert(blobs.end(), {{{6, 8, 3}, 80}, {{7, 8, 3}, 80}, {{10, 2, 1}, 90}, {{11, 3, 2}, 90}, {{10, 4, 1}, 90}});
    return blobs;
}

inline X3DRect Bounds() { return {0, 0, 0, SInt32(kWidth), SInt32(kHeight), SInt32(kDepth)}; }

inline std::unique_ptr<XVolume> MakeDapi(UInt32 t) {
    auto volume = XVolume::MakeOwned(Bounds(), XVoxelType::kUInt16);
    for (SInt32 z = 0; z < SInt32(kDepth); ++z)
        for (SInt32 y = 0; y < SInt32(kHeight); ++y)
            for (SInt32 x = 0; x < SInt32(kWidth); ++x) volume->SetValue(x, y, z, Dapi(t, x, y, z));
    return volume;
}

inline std::unique_ptr<XVolume> MakeGfp(UInt32 t) {
    auto volume = XVolume::MakeOwned(Bounds(), XVoxelType::kUInt16);
    for (SInt32 z = 0; z < SInt32(kDepth); ++z)
        for (SInt32 y = 0; y < SInt32(kHeight); ++y)
            for (SInt32 x = 0; x < SInt32(kWidth); ++x) volume->SetValue(x, y, z, 7);
    for (const auto& [voxel, value] : Blobs(t)) volume->SetValue(voxel.x, voxel.y, voxel.z, value);
    return volume;
}

inline std::unique_ptr<XVolume> MakeLabels(UInt32 t, const X3DRect& bounds = Bounds(),
                                           XVoxelType type = XVoxelType::kUInt16) {
    auto volume = XVolume::MakeOwned(bounds, type);
    const auto labels = Labels();
    for (const auto& [label, voxels] : labels[t - 1])
        for (const Voxel& v : voxels)
            if (bounds.Contains(v.x, v.y, v.z)) volume->SetValue(v.x, v.y, v.z, label);
    return volume;
}

inline XTiffWriter::Options TiffOptions(std::vector<XString> channels) {
    XTiffWriter::Options options;
    options.itsChannelNames = std::move(channels);
    for (int axis = 0; axis < 3; ++axis) options.itsCalibration[axis] = kCalibration[axis];
    options.itsFrameInterval = kFrameInterval;
    return options;
}

// Writes volumes[t][c] made by `make` for every timepoint and channel.
template <class Make>
void WriteTiff(const std::filesystem::path& path, UInt32 timepoints, std::vector<XString> channels, Make make) {
    std::vector<std::unique_ptr<XVolume>> keep;
    std::vector<std::vector<const XVolume*>> volumes(timepoints);
    for (UInt32 t = 1; t <= timepoints; ++t)
        for (UInt32 c = 1; c <= channels.size(); ++c) {
            keep.push_back(make(t, c));
            volumes[t - 1].push_back(keep.back().get());
        }
    XTiffWriter::WriteHyperstack(path, volumes, TiffOptions(std::move(channels)));
}

struct Files {
    std::filesystem::path itsImage, itsLabels;
};

// Writes "image.tif" and "labels.tif" into the folder.
inline Files Write(const std::filesystem::path& folder) {
    Files files{folder / "image.tif", folder / "labels.tif"};
    WriteTiff(files.itsImage, kTimepoints, {"DAPI", "GFP"},
              [](UInt32 t, UInt32 c) { return c == 1 ? MakeDapi(t) : MakeGfp(t); });
    WriteTiff(files.itsLabels, kTimepoints, {"Labels"}, [](UInt32 t, UInt32) { return MakeLabels(t); });
    return files;
}

}  // namespace labelled_image
