/*
 * Builds a synthetic nuclei-and-spots dataset from its options. The constructor draws every
 * nucleus and then every spot from one seeded stream, so the order of draws fixes all placements.
 * The Make*Volume methods render one timepoint from the stored paths, and their noise comes from a
 * stream seeded per timepoint and channel, so each volume is the same whichever volumes are made
 * and in whatever order. WriteFiles renders and writes both TIFF stacks, then writes the tracks
 * CSV and the SWC text, each through a ".partial" file that is renamed when complete.
 */
#include "XSampleDataGenerator.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <random>

#include "XException.h"
#include "XTiffWriter.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kNucleusBackground = 100.0;
constexpr double kSpotsBackground = 50.0;
// Spots are rendered out to four sigma, that is 4.8 voxels in x and y and 3.6 in z.
constexpr double kSpotSigmaXY = 1.2, kSpotSigmaZ = 0.9;  // voxels

// Random numbers that are the same on every platform: the standard fixes
// mt19937_64's sequence, and the conversions below are written out here
// (the standard's distributions may differ between libraries).
class Random {
public:
    explicit Random(UInt64 seed) : itsEngine(seed) {}
    // Keeping the top 53 bits, the width of a double's mantissa, makes the product exact, so the
    // result lies in [0, 1) and never reaches 1.
    double Uniform() { return double(itsEngine() >> 11) * 0x1.0p-53; }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // The % n keeps the result below n even if the product rounds up. Below(4) gives 0 to 3.
    UInt32 Below(UInt32 n) { return UInt32(Uniform() * n) % n; }
    // Box–Muller: each pair of uniforms gives two normal values, and the second is cached in
    // itsSpare for the next call.
    double Gaussian() {
        if (itsHasSpare) {
            itsHasSpare = false;
            return itsSpare;
        }
        // u lies in (0, 1], so log(u) is finite; u = 1 gives r = 0.
        const double u = 1.0 - Uniform(), v = Uniform();
        const double r = std::sqrt(-2.0 * std::log(u));
        itsSpare = r * std::sin(2 * kPi * v), itsHasSpare = true;
        return r * std::cos(2 * kPi * v);
    }

private:
    std::mt19937_64 itsEngine;
    double itsSpare = 0;
    bool itsHasSpare = false;
};

using Point = std::array<double, 3>;

// Whether a nucleus moving along `centres` stays clear of every placed one at every timepoint.
bool FitsAmong(const std::vector<XSampleDataGenerator::Nucleus>& nuclei, const XSampleDataGenerator::Path& centres,
               const Point& radii) {
    // Only x-y distance is tested, at each timepoint index, which needs every path to have the
    // same length. Radii of 10 and 12 give a reach of 25 voxels.
    for (const auto& other : nuclei) {
        for (size_t t = 0; t < centres.size(); ++t) {
            const double dx = centres[t][0] - other.itsCentres[t][0], dy = centres[t][1] - other.itsCentres[t][1];
            const double reach = std::max(radii[0], radii[1]) + std::max(other.itsRadii[0], other.itsRadii[1]) + 3.0;
            if (dx * dx + dy * dy < reach * reach) return false;
        }
    }
    return true;
}

std::vector<XSampleDataGenerator::Nucleus> PlaceNuclei(const XSampleDataGenerator::Options& o, Random& random) {
    std::vector<XSampleDataGenerator::Nucleus> nuclei;
    // A small or crowded image can end with fewer nuclei than asked for. Labels stay consecutive
    // from 1 because each new label is the current count plus 1.
    for (int attempt = 0; attempt < 20000 && nuclei.size() < o.itsNucleusCount; ++attempt) {
        // Braced lists evaluate their elements left to right, which keeps the order of random
        // draws, and hence the data, fixed.
        const Point radii = {random.Uniform(9, 14), random.Uniform(9, 14), random.Uniform(3, 5)};
        const Point velocity = {random.Uniform(-1.5, 1.5), random.Uniform(-1.5, 1.5), random.Uniform(-0.3, 0.3)};
        // The margin covers the larger x-y radius, 2 voxels, and 1.5 voxels of drift per
        // timepoint. With a radius of 12 and 3 timepoints it is 18.5.
        const double margin = std::max(radii[0], radii[1]) + 2 + 1.5 * o.itsTimepoints;
        // A rejected attempt has already used its random numbers, so later placements still depend
        // on it.
        if (o.itsWidth < 2 * margin || o.itsHeight < 2 * margin || o.itsDepth < 2 * (radii[2] + 2)) continue;
        const Point start = {random.Uniform(margin, o.itsWidth - margin), random.Uniform(margin, o.itsHeight - margin),
                             random.Uniform(radii[2] + 1.5, o.itsDepth - radii[2] - 2.5)};
        XSampleDataGenerator::Path centres;
        for (UInt32 t = 0; t < o.itsTimepoints; ++t) {
            Point c = {start[0] + velocity[0] * t, start[1] + velocity[1] * t, start[2] + velocity[2] * t};
            // Clamping z keeps the ellipsoid inside the depth while the nucleus drifts.
            c[2] = std::clamp(c[2], radii[2] + 0.5, o.itsDepth - radii[2] - 1.5);
            centres.push_back(c);
        }
        if (!FitsAmong(nuclei, centres, radii)) continue;
        // Labels are given only on success, so rejected attempts leave no gaps.
        nuclei.push_back({UInt32(nuclei.size() + 1), centres, radii, random.Uniform(900, 2000),
                          random.Uniform(0, 2 * kPi)});
    }
    return nuclei;
}

std::vector<XSampleDataGenerator::Spot> PlaceSpots(const XSampleDataGenerator::Options& o,
                                                   const std::vector<XSampleDataGenerator::Nucleus>& nuclei,
                                                   Random& random) {
    std::vector<XSampleDataGenerator::Spot> spots;
    for (const auto& nucleus : nuclei) {
        // Each nucleus gets 1 to 4 spots.
        const UInt32 count = 1 + random.Below(4);
        for (UInt32 k = 0; k < count; ++k) {
            // A place well inside the nucleus, following it with a little jitter of its own.
            Point offset = {random.Uniform(-0.5, 0.5), random.Uniform(-0.5, 0.5), random.Uniform(-0.3, 0.3)};
            XSampleDataGenerator::Path positions;
            for (UInt32 t = 0; t < o.itsTimepoints; ++t) {
                if (t > 0)
                    for (double& d : offset) d = std::clamp(d + random.Uniform(-0.04, 0.04), -0.55, 0.55);
                const Point& c = nucleus.itsCentres[t];
                positions.push_back({c[0] + offset[0] * nucleus.itsRadii[0], c[1] + offset[1] * nucleus.itsRadii[1],
                                     c[2] + offset[2] * nucleus.itsRadii[2]});
            }
            // Track numbers run from 1 across all spots, and itsNucleus records the holding
            // nucleus's label.
            spots.push_back({UInt32(spots.size() + 1), nucleus.itsLabel, positions, random.Uniform(500, 1300)});
        }
    }
    // k counts only accepted spots, and 10000 attempts bound the loop when space is short.
    for (UInt32 k = 0, attempt = 0; k < o.itsOutsideSpotCount && attempt < 10000; ++attempt) {
        Point p = {random.Uniform(4, o.itsWidth - 5.0), random.Uniform(4, o.itsHeight - 5.0),
                   random.Uniform(2, o.itsDepth - 3.0)};
        const Point step = {random.Uniform(-1.5, 1.5), random.Uniform(-1.5, 1.5), random.Uniform(-0.3, 0.3)};
        XSampleDataGenerator::Path positions;
        bool clear = true;
        for (UInt32 t = 0; t < o.itsTimepoints && clear; ++t) {
            const Point q = {p[0] + step[0] * t, p[1] + step[1] * t, std::clamp(p[2] + step[2] * t, 1.0, o.itsDepth - 2.0)};
            for (const auto& nucleus : nuclei) {
                const Point& c = nucleus.itsCentres[t];
                const double reach = std::max(nucleus.itsRadii[0], nucleus.itsRadii[1]) + 4;
                // A candidate is dropped if, at any timepoint, it comes within the larger x-y
                // radius plus 4 voxels of any nucleus centre, or within about 3 to 4 voxels of an
                // x or y edge.
                if (std::hypot(q[0] - c[0], q[1] - c[1]) < reach) clear = false;
            }
            if (q[0] < 3 || q[1] < 3 || q[0] > o.itsWidth - 4.0 || q[1] > o.itsHeight - 4.0) clear = false;
            positions.push_back(q);
        }
        if (!clear) continue;
        spots.push_back({UInt32(spots.size() + 1), 0, positions, random.Uniform(500, 1300)});
        ++k;
    }
    return spots;
}

// The voxel box around a point reaching `reach` voxels on each axis, clipped to the image.
X3DRect BoxAround(const Point& c, const Point& reach, const X3DRect& image) {
    // The upper ends are exclusive, matching the render loops. For c = 10.4 and reach 4.8 the box
    // spans 5 to 17.
    X3DRect box(SInt32(std::floor(c[0] - reach[0])), SInt32(std::floor(c[1] - reach[1])),
                SInt32(std::floor(c[2] - reach[2])), SInt32(std::ceil(c[0] + reach[0])) + 1,
                SInt32(std::ceil(c[1] + reach[1])) + 1, SInt32(std::ceil(c[2] + reach[2])) + 1);
    return box.Intersection(image);
}

// Squared normalised distance from a nucleus's centre: 1 on its surface.
double EllipsoidRadius2(const XSampleDataGenerator::Nucleus& n, const Point& c, SInt32 x, SInt32 y, SInt32 z) {
    const double dx = (x - c[0]) / n.itsRadii[0], dy = (y - c[1]) / n.itsRadii[1], dz = (z - c[2]) / n.itsRadii[2];
    return dx * dx + dy * dy + dz * dz;
}

// Adds noise to a float image and stores it as 16-bit voxels.
std::unique_ptr<XVolume> Quantise(const std::vector<float>& signal, const X3DRect& box, double floorSigma,
                                  UInt64 seed) {
    // out[i] takes signal in the same order, x fastest and z slowest.
    auto volume = XVolume::MakeOwned(box, XVoxelType::kUInt16);
    Random random(seed);
    auto* out = reinterpret_cast<UInt16*>(volume->GetMutableBase());
    for (size_t i = 0; i < signal.size(); ++i) {
        const double s = signal[i];
        // The noise spread combines a floor with a part that grows with the signal: s = 1000 and
        // floor 8 give √(64 + 500) ≈ 23.7.
        const double noisy = s + random.Gaussian() * std::sqrt(floorSigma * floorSigma + 0.5 * s);
        // Rounded values are clamped to the 16-bit range, so negative noise on a dim voxel gives
        // 0.
        out[i] = UInt16(std::clamp(std::lround(noisy), 0L, 65535L));
    }
    return volume;
}

// Each timepoint and channel gets its own noise stream. Seed 1, t = 2 and channel 1 give 1000003 +
// 202 + 1 = 1000206.
UInt64 SeedFor(UInt64 seed, UInt32 t, UInt32 channel) { return seed * 1000003ULL + t * 101ULL + channel; }
}  // namespace

XSampleDataGenerator::XSampleDataGenerator() : XSampleDataGenerator(Options()) {}

XSampleDataGenerator::XSampleDataGenerator(const Options& options) : itsOptions(options) {
    if (options.itsWidth == 0 || options.itsHeight == 0 || options.itsDepth == 0 || options.itsTimepoints == 0)
        throw XException(kErrBadArgument, "the sample image needs a size and at least one timepoint");
    // Nuclei are placed before spots because spots follow nuclei and share the stream, so
    // reordering these calls changes every spot.
    Random random(options.itsSeed);
    itsNuclei = PlaceNuclei(itsOptions, random);
    itsSpots = PlaceSpots(itsOptions, itsNuclei, random);
}

X3DRect XSampleDataGenerator::GetBounds() const {
    return {0, 0, 0, SInt32(itsOptions.itsWidth), SInt32(itsOptions.itsHeight), SInt32(itsOptions.itsDepth)};
}

std::unique_ptr<XVolume> XSampleDataGenerator::MakeNucleiVolume(UInt32 t) const {
    const X3DRect image = GetBounds();
    const size_t row = size_t(image.GetWidth()), plane = row * image.GetHeight();
    std::vector<float> signal(plane * image.GetDepth(), float(kNucleusBackground));
    for (const Nucleus& n : itsNuclei) {
        // t counts from 1 and must not exceed itsTimepoints, since paths are indexed t - 1.
        const Point& c = n.itsCentres[t - 1];
        // A soft edge a little beyond the labelled surface, and a gentle texture inside.
        const X3DRect box = BoxAround(c, {n.itsRadii[0] * 1.3, n.itsRadii[1] * 1.3, n.itsRadii[2] * 1.3}, image);
        const double fx = 0.35 + 0.2 * std::sin(3 * n.itsTexturePhase), fy = 0.35 + 0.2 * std::cos(5 * n.itsTexturePhase);
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) {
                    const double r = std::sqrt(EllipsoidRadius2(n, c, x, y, z));
                    // A logistic falloff: 0.5 on the surface, about 0.94 at r = 0.8 and about
                    // 0.015 at r = 1.3.
                    const double edge = 1.0 / (1.0 + std::exp((r - 1.0) * 14.0));
                    // The texture factor stays between 0.6 and 1.0.
                    const double texture = 0.8 + 0.1 * std::sin(fx * (x - c[0]) + n.itsTexturePhase) *
                                                     std::cos(fy * (y - c[1]) - n.itsTexturePhase) +
                                             0.1 * std::sin(0.45 * (x + y - c[0] - c[1]) + 0.9 * (z - c[2]) +
                                                            2 * n.itsTexturePhase);
                    // Contributions are added to the background, so overlapping soft edges sum.
                    signal[size_t(z) * plane + size_t(y) * row + size_t(x)] += float(n.itsBrightness * edge * texture);
                }
    }
    return Quantise(signal, image, 8.0, SeedFor(itsOptions.itsSeed, t, 1));
}

std::unique_ptr<XVolume> XSampleDataGenerator::MakeSpotsVolume(UInt32 t) const {
    const X3DRect image = GetBounds();
    const size_t row = size_t(image.GetWidth()), plane = row * image.GetHeight();
    std::vector<float> signal(plane * image.GetDepth(), float(kSpotsBackground));
    for (const Spot& s : itsSpots) {
        const Point& p = s.itsPositions[t - 1];
        const X3DRect box = BoxAround(p, {4 * kSpotSigmaXY, 4 * kSpotSigmaXY, 4 * kSpotSigmaZ}, image);
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) {
                    const double dx = x - p[0], dy = y - p[1], dz = z - p[2];
                    const double e = (dx * dx + dy * dy) / (2 * kSpotSigmaXY * kSpotSigmaXY) +
                                     dz * dz / (2 * kSpotSigmaZ * kSpotSigmaZ);
                    // The spot's amplitude is reached only at its exact centre.
                    signal[size_t(z) * plane + size_t(y) * row + size_t(x)] += float(s.itsAmplitude * std::exp(-e));
                }
    }
    return Quantise(signal, image, 6.0, SeedFor(itsOptions.itsSeed, t, 2));
}

std::unique_ptr<XVolume> XSampleDataGenerator::MakeLabelVolume(UInt32 t) const {
    const X3DRect image = GetBounds();
    auto volume = XVolume::MakeOwned(image, XVoxelType::kUInt16);
    auto* labels = reinterpret_cast<UInt16*>(volume->GetMutableBase());
    const size_t row = size_t(image.GetWidth()), plane = row * image.GetHeight();
    for (const Nucleus& n : itsNuclei) {
        const Point& c = n.itsCentres[t - 1];
        // FitsAmong keeps the x-y footprints apart at every timepoint, so no voxel gets labels
        // from two nuclei.
        const X3DRect box = BoxAround(c, n.itsRadii, image);
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                for (SInt32 x = box.itsLeft; x < box.itsRight; ++x)
                    if (EllipsoidRadius2(n, c, x, y, z) <= 1.0)
                        labels[size_t(z) * plane + size_t(y) * row + size_t(x)] = UInt16(n.itsLabel);
    }
    return volume;
}

XSampleDataGenerator::Files XSampleDataGenerator::WriteFiles(const std::filesystem::path& folder,
                                                             const std::string& base) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw XException(kErrFile, XString::FromUTF8(folder.string() + ": " + ec.message()));
    Files files{folder / (base + ".tif"), folder / (base + "-labels.tif"), folder / (base + "-tracks.csv"),
                folder / (base + "-traced.swc")};

    XTiffWriter::Options image;
    std::copy(itsOptions.itsCalibration.begin(), itsOptions.itsCalibration.end(), image.itsCalibration);
    image.itsFrameInterval = itsOptions.itsFrameInterval;
    image.itsCompression = XTiffCompression::kDeflate;
    // The label options are copied before channel names are set, so they share calibration,
    // interval and compression but get their own single name.
    XTiffWriter::Options labels = image;
    image.itsChannelNames = {kNucleiChannel, kSpotsChannel};
    labels.itsChannelNames = {"Nuclei"};

    // keep owns the volumes while the writer gets raw pointers. The pointees do not move when keep
    // grows, and clearing keep after the image is written frees those volumes before the labels
    // are made.
    std::vector<std::unique_ptr<XVolume>> keep;
    std::vector<std::vector<const XVolume*>> imageVolumes, labelVolumes;
    for (UInt32 t = 1; t <= itsOptions.itsTimepoints; ++t) {
        keep.push_back(MakeNucleiVolume(t));
        keep.push_back(MakeSpotsVolume(t));
        // Nuclei then spots, matching the order of itsChannelNames.
        imageVolumes.push_back({keep[keep.size() - 2].get(), keep.back().get()});
    }
    XTiffWriter::WriteHyperstack(files.itsImage, imageVolumes, image);
    keep.clear();
    for (UInt32 t = 1; t <= itsOptions.itsTimepoints; ++t) {
        keep.push_back(MakeLabelVolume(t));
        labelVolumes.push_back({keep.back().get()});
    }
    XTiffWriter::WriteHyperstack(files.itsLabels, labelVolumes, labels);

    // Writing to a ".partial" file and renaming it means the final name appears only for a fully
    // flushed file.
    const std::filesystem::path partial = files.itsTracks.string() + ".partial";
    {
        std::ofstream csv(partial, std::ios::binary | std::ios::trunc);
        csv << "track_id,timepoint,x,y,z\n";
        for (const Spot& s : itsSpots)
            for (UInt32 t = 0; t < itsOptions.itsTimepoints; ++t) {
                const Point& p = s.itsPositions[t];
                // Timepoints are written from 1 and positions in voxels with three decimals.
                csv << fmt::format("{},{},{:.3f},{:.3f},{:.3f}\n", s.itsTrack, t + 1, p[0], p[1], p[2]);
            }
        if (!csv.flush()) throw XException(kErrFile, XString::FromUTF8(partial.string()));
    }
    std::filesystem::rename(partial, files.itsTracks, ec);
    if (ec) throw XException(kErrFile, XString::FromUTF8(files.itsTracks.string() + ": " + ec.message()));

    const std::filesystem::path partialLines = files.itsTracedLines.string() + ".partial";
    {
        std::ofstream swc(partialLines, std::ios::binary | std::ios::trunc);
        swc << MakeTracedLines();
        if (!swc.flush()) throw XException(kErrFile, XString::FromUTF8(partialLines.string()));
    }
    std::filesystem::rename(partialLines, files.itsTracedLines, ec);
    if (ec) throw XException(kErrFile, XString::FromUTF8(files.itsTracedLines.string() + ": " + ec.message()));
    return files;
}

std::string XSampleDataGenerator::MakeTracedLines() const {
    // The image size in micrometres, by default 51.2 × 51.2 × 12.
    const Point size = {itsOptions.itsWidth * itsOptions.itsCalibration[0],
                        itsOptions.itsHeight * itsOptions.itsCalibration[1],
                        itsOptions.itsDepth * itsOptions.itsCalibration[2]};
    const Point centre = {size[0] / 2, size[1] / 2, size[2] / 2};
    // By default the reach is 17.92 µm.
    const double reach = 0.35 * std::min(size[0], size[1]);
    std::string text = "# id type x y z radius parent\n"
                       "# A traced tree (a soma and three dendrites, one forked) and a separate filament, in "
                       "micrometres.\n";
    UInt32 id = 0;
    // The lambda numbers nodes from 1 and returns the new ID for use as the next parent; a parent
    // of -1 marks a root.
    auto node = [&](UInt32 type, const Point& p, double radius, SInt64 parent) {
        text += fmt::format("{} {} {:.3f} {:.3f} {:.3f} {:.2f} {}\n", ++id, type, p[0], p[1], p[2], radius, parent);
        return id;
    };
    const UInt32 soma = node(1, centre, 2.0, -1);
    for (int branch = 0; branch < 3; ++branch) {
        // The three dendrites are spread 120° apart and turned by 0.3 rad.
        const double heading = 2 * M_PI * branch / 3 + 0.3;
        UInt32 parent = soma, fork = 0;
        Point forkAt = centre;
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step) {
            // Each step moves one eighth of the reach outward while the angle wobbles slightly.
            const double r = reach * step / kSteps, a = heading + 0.15 * std::sin(step);
            const Point p = {centre[0] + r * std::cos(a), centre[1] + r * std::sin(a),
                             centre[2] + 0.2 * size[2] * std::sin(0.5 * step + branch)};
            // The radius tapers from 0.75 at step 1 to 0.4 at step 8.
            parent = node(3, p, 0.8 - 0.05 * step, parent);
            // Only the first dendrite forks, at its fourth node.
            if (branch == 0 && step == kSteps / 2) fork = parent, forkAt = p;
        }
        // 0 means no fork: the soma is 1, so any fork ID is at least 2.
        if (!fork) continue;
        parent = fork;
        for (int step = 1; step <= 4; ++step) {
            // The side branch runs 0.7 rad off its dendrite for 0.4 of the reach, at the fork's
            // depth.
            const double r = 0.4 * reach * step / 4, a = heading + 0.7;
            parent = node(3, {forkAt[0] + r * std::cos(a), forkAt[1] + r * std::sin(a), forkAt[2]}, 0.4, parent);
        }
    }
    // The filament is a second root, so it forms its own line. Nodes 1 to 29 are the tree and 30
    // to 35 the filament; by default x runs from 4.096 to 11.776 µm at y = 46.08 µm and z = 6 µm.
    SInt64 parent = -1;
    for (int step = 0; step < 6; ++step)
        parent = node(2, {size[0] * (0.08 + 0.03 * step), size[1] * 0.9, size[2] * 0.5}, 0.3, parent);
    return text;
}
