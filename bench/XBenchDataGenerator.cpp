/*
 * Generates a deterministic two-channel 16-bit benchmark image together with its object and spot
 * label images. The constructor first places randomly rotated ellipsoids, keeping each one only
 * where none of its voxels touches an earlier object, and writes its label, a nucleus intensity
 * and a faint copy into the spots channel. It then places spots, half of them near ellipsoid
 * surfaces, adding their bumps to the spots channel. Last, it adds noise to both channels over the
 * final signal. Every random number comes from splitmix64 seeded from the options' seed, so equal
 * options give equal voxels; WriteFiles saves the three volumes as TIFF, then a manifest.
 */
#include "XBenchDataGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <fstream>

#include "XException.h"
#include "XTiffWriter.h"

namespace {
// Placement tries per object before it is given up.
constexpr int kPlacementTries = 80;
// Added to each channel's signal in AddNoise before its noise is drawn.
constexpr double kNucleiBackground = 110.0, kSpotsBackground = 90.0;
constexpr double kReadNoise = 6.0;   // the noise floor, grey levels
constexpr double kShotNoise = 0.6;   // variance added per grey level of signal

// splitmix64: a small generator whose sequence is fixed by its definition.
class XRandom {
public:
    explicit XRandom(UInt64 seed) : itsState(seed) {}
    UInt64 Next() { return Mix(itsState += 0x9E3779B97F4A7C15ULL); }
    // The top 53 bits scaled by 2^-53 give a value in [0, 1), so the two-argument form never
    // returns high.
    double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // Also called on its own to derive the spot seed, the noise salts and each voxel's noise word.
    static UInt64 Mix(UInt64 z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    UInt64 itsState;
};

// An approximately normal number from one 64-bit word: the sum of its four
// 16-bit parts (Irwin-Hall), centred and scaled to unit variance.
inline double NormalFrom(UInt64 bits) {
    // Each 16-bit part is uniform on 0..65535, so the sum has mean 4 x 32767.5 = 131070; the
    // result stays within about ±3.46, since 131070 / 37837.2 ≈ 3.46.
    const double sum = double(bits & 0xFFFF) + double((bits >> 16) & 0xFFFF) + double((bits >> 32) & 0xFFFF) +
                       double(bits >> 48);
    constexpr double kMean = 2 * 65535.0, kSigma = 37837.2;  // sqrt(4 * (65536^2 - 1) / 12)
    return (sum - kMean) / kSigma;
}

using Vector = std::array<double, 3>;

double Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A uniformly random rotation: a random unit quaternion by rejection, as the rows of its matrix.
std::array<Vector, 3> RandomRotation(XRandom& random) {
    // Points of the 4-cube outside the unit ball are rejected so the normalised quaternion is
    // uniform; near-zero ones are rejected so 1 / sqrt(n) stays finite.
    double w, x, y, z, n;
    do {
        w = random.Uniform(-1, 1), x = random.Uniform(-1, 1), y = random.Uniform(-1, 1), z = random.Uniform(-1, 1);
        n = w * w + x * x + y * y + z * z;
    } while (n > 1.0 || n < 1e-6);
    const double s = 1.0 / std::sqrt(n);
    w *= s, x *= s, y *= s, z *= s;
    return {Vector{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
            Vector{2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
            Vector{2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
}

// A random unit vector.
Vector RandomDirection(XRandom& random) {
    // The same rejection in three dimensions gives a uniform direction.
    Vector v;
    double n;
    do {
        v = {random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1)};
        n = Dot(v, v);
    } while (n > 1.0 || n < 1e-6);
    const double s = 1.0 / std::sqrt(n);
    return {v[0] * s, v[1] * s, v[2] * s};
}

// All four volumes the constructor makes are UInt16, which this cast relies on.
UInt16* Voxels(XVolume& volume) { return reinterpret_cast<UInt16*>(volume.GetMutableBase()); }

// Numbers the labels of a label volume again in raster order of each label's first voxel.
void RenumberInRasterOrder(XVolume& labels, UInt32 count) {
    // map sends an old label to its new one, so labels must lie in 1..count, and 0 stays
    // background; labels met in the order 3, 1, 3, 2 become 1, 2, 1, 3.
    std::vector<UInt16> map(size_t(count) + 1, 0);
    UInt16 next = 0;
    UInt16* p = Voxels(labels);
    for (UInt64 i = 0, n = labels.GetBounds().GetVolume(); i < n; ++i) {
        if (!p[i]) continue;
        UInt16& to = map[p[i]];
        if (!to) to = ++next;
        p[i] = to;
    }
}
}  // namespace

// A solid ellipsoid: voxel p is inside when the sum over its axes i of
// (axis_i . (p - centre) / radius_i)^2 is at most 1.
struct XBenchDataGenerator::Ellipsoid {
    Vector itsCentre{};
    Vector itsRadii{};
    std::array<Vector, 3> itsAxes{};  // unit rows
    double itsBrightness = 0;

    // The normalised squared distance from the centre: 1 on the surface.
    double Q(const Vector& d) const {
        // Each axis projection is divided by its radius: for axis-aligned radii (4, 2, 2), d = (2,
        // 0, 0) gives 0.25.
        double q = 0;
        for (int i = 0; i < 3; ++i) {
            const double u = Dot(itsAxes[i], d) / itsRadii[i];
            q += u * u;
        }
        return q;
    }
    // Half the extent of the ellipsoid along image axis j.
    double Reach(int j) const {
        // The half-width along image axis j of the box around the rotated ellipsoid; with
        // unrotated axes it is that axis's radius.
        double s = 0;
        for (int i = 0; i < 3; ++i) s += (itsAxes[i][j] * itsRadii[i]) * (itsAxes[i][j] * itsRadii[i]);
        return std::sqrt(s);
    }
    X3DRect GetBox() const {
        SInt32 lo[3], hi[3];
        for (int j = 0; j < 3; ++j) {
            // hi is exclusive: a centre of 10.3 with reach 4 gives lo = floor(6.3) = 6 and hi =
            // ceil(14.3) + 1 = 16.
            lo[j] = SInt32(std::floor(itsCentre[j] - Reach(j)));
            hi[j] = SInt32(std::ceil(itsCentre[j] + Reach(j))) + 1;
        }
        return {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
    }
    // Calls visit(index, q) for every voxel inside, index into a volume of the given size.
    template <class Visit>
    bool ForEachVoxel(const X3DRect& image, Visit&& visit) const {
        // Only the part of the box inside the image is walked, x fastest; visit returning false
        // stops the walk and makes the result false, and an empty box returns true with no visits.
        const X3DRect box = GetBox().Intersection(image);
        const size_t row = size_t(image.GetWidth()), plane = row * image.GetHeight();
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) {
                    const double q = Q({x - itsCentre[0], y - itsCentre[1], z - itsCentre[2]});
                    if (q <= 1.0 && !visit(size_t(z) * plane + size_t(y) * row + size_t(x), q)) return false;
                }
        return true;
    }
};

XBenchDataGenerator::Options XBenchDataGenerator::GetLargeOptions() { return Options(); }

XBenchDataGenerator::Options XBenchDataGenerator::GetSmallOptions() {
    Options o;
    o.itsWidth = 256, o.itsHeight = 256, o.itsDepth = 16;
    o.itsObjectCount = 300, o.itsSpotCount = 600;
    o.itsMaxRadius = 6.0;
    return o;
}

XBenchDataGenerator::Files XBenchDataGenerator::GetFiles(const std::filesystem::path& folder) {
    return {folder / "image.tif", folder / "labels.tif", folder / "spots.tif", folder / "manifest.txt"};
}

// The steps must run in this order: spots read itsEllipsoids and add onto the spots channel the
// ellipsoids already wrote, and the noise must see the final signal.
XBenchDataGenerator::XBenchDataGenerator(const Options& options) : itsOptions(options) {
    if (options.itsWidth < 8 || options.itsHeight < 8 || options.itsDepth < 4)
        throw XException(kErrBadArgument, "the benchmark image is too small");
    // Placement gives the nth placed object label n, so more than 65535 would not fit a UInt16
    // voxel.
    if (options.itsObjectCount > 65535 || options.itsSpotCount > 65535)
        throw XException(kErrBadArgument, "16-bit labels hold at most 65535 objects");
    const X3DRect image(0, 0, 0, SInt32(options.itsWidth), SInt32(options.itsHeight), SInt32(options.itsDepth));
    itsNuclei = XVolume::MakeOwned(image, XVoxelType::kUInt16);
    itsSpotsChannel = XVolume::MakeOwned(image, XVoxelType::kUInt16);
    itsLabels = XVolume::MakeOwned(image, XVoxelType::kUInt16);
    itsSpotLabels = XVolume::MakeOwned(image, XVoxelType::kUInt16);
    PlaceEllipsoids();
    PlaceSpots();
    AddNoise();
}

XBenchDataGenerator::~XBenchDataGenerator() = default;

namespace {
// Marks a voxel and its 26 neighbours in a byte mask over the image.
void Block(std::vector<UInt8>& blocked, const X3DRect& image, size_t index) {
    // The 3 x 3 x 3 block around the voxel, clipped to the image; since placement rejects any
    // blocked voxel but blocks only after an object is accepted, placed objects never share or
    // touch a voxel, even diagonally, while an object never blocks itself.
    const size_t row = size_t(image.GetWidth()), plane = row * image.GetHeight();
    const SInt64 z = SInt64(index / plane), y = SInt64(index % plane / row), x = SInt64(index % row);
    for (SInt64 dz = -1; dz <= 1; ++dz)
        for (SInt64 dy = -1; dy <= 1; ++dy)
            for (SInt64 dx = -1; dx <= 1; ++dx)
                if (image.Contains(SInt32(x + dx), SInt32(y + dy), SInt32(z + dz)))
                    blocked[size_t(z + dz) * plane + size_t(y + dy) * row + size_t(x + dx)] = 1;
}

// A centre at which the ellipsoid's box keeps a one-voxel margin inside the image; false when none.
bool RandomCentre(XRandom& random, const X3DRect& image, const std::array<double, 3>& reach, Vector& centre) {
    // The bounds keep floor(c - reach) at 2 or more and ceil(c + reach) + 1 at most size - 2;
    // width 512 with reach 10 allows centres in [12, 499). An object too large returns false, with
    // earlier axes of centre already overwritten.
    const SInt32 size[3] = {image.GetWidth(), image.GetHeight(), image.GetDepth()};
    for (int j = 0; j < 3; ++j) {
        const double low = reach[j] + 2, high = size[j] - 3 - reach[j];
        if (high <= low) return false;
        centre[j] = random.Uniform(low, high);
    }
    return true;
}
}  // namespace

void XBenchDataGenerator::PlaceEllipsoids() {
    const Options& o = itsOptions;
    XRandom random(o.itsSeed);
    // Shapes first, placed largest first: small ones fill the gaps the large leave.
    std::vector<Ellipsoid> shapes(o.itsObjectCount);
    for (Ellipsoid& e : shapes) {
        // A rod has a long first semi-axis of 0.75 to 1 times the maximum and two near the
        // minimum; other shapes jitter one base radius by 0.8 to 1.25 per axis, clamped to the
        // range.
        if (random.Uniform() < o.itsRodShare) {
            e.itsRadii = {random.Uniform(0.75 * o.itsMaxRadius, o.itsMaxRadius),
                          random.Uniform(o.itsMinRadius, o.itsMinRadius + 1.5),
                          random.Uniform(o.itsMinRadius, o.itsMinRadius + 1.5)};
        } else {
            // std::max keeps the range from inverting when 0.75 times the maximum is below the
            // minimum.
            const double base = random.Uniform(o.itsMinRadius, std::max(o.itsMinRadius, 0.75 * o.itsMaxRadius));
            for (double& r : e.itsRadii) r = std::clamp(base * random.Uniform(0.8, 1.25), o.itsMinRadius, o.itsMaxRadius);
        }
        e.itsBrightness = random.Uniform(400, 3000);
    }
    // Largest volume first; the stable sort keeps equal shapes in their draw order.
    std::stable_sort(shapes.begin(), shapes.end(), [](const Ellipsoid& a, const Ellipsoid& b) {
        return a.itsRadii[0] * a.itsRadii[1] * a.itsRadii[2] > b.itsRadii[0] * b.itsRadii[1] * b.itsRadii[2];
    });

    const X3DRect image = itsLabels->GetBounds();
    std::vector<UInt8> blocked(image.GetVolume(), 0);
    UInt16* labels = Voxels(*itsLabels);
    UInt16* nuclei = Voxels(*itsNuclei);
    UInt16* spots = Voxels(*itsSpotsChannel);
    std::vector<std::pair<size_t, double>> voxels;
    for (Ellipsoid& e : shapes) {
        // Each try draws a new rotation and centre; after 80 failed tries the shape is dropped
        // without notice, so fewer objects than requested can be placed.
        for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
            e.itsAxes = RandomRotation(random);
            if (!RandomCentre(random, image, {e.Reach(0), e.Reach(1), e.Reach(2)}, e.itsCentre)) continue;
            voxels.clear();
            const bool clear = e.ForEachVoxel(image, [&](size_t index, double q) {
                if (blocked[index]) return false;
                voxels.emplace_back(index, q);
                return true;
            });
            // A try fails on any blocked voxel, or when no voxel falls inside the ellipsoid.
            if (!clear || voxels.empty()) continue;
            const UInt16 label = UInt16(itsEllipsoids.size() + 1);
            for (const auto& [index, q] : voxels) {
                labels[index] = label;
                // Intensity falls from the brightness at the centre to 0.65 of it at the surface:
                // brightness 2000 gives 2000 at q = 0 and 1300 at q = 1, and the spots channel
                // gets 5 percent, here 100.
                nuclei[index] = UInt16(std::floor(e.itsBrightness * (1.0 - 0.35 * q) + 0.5));
                spots[index] = UInt16(std::floor(0.05 * e.itsBrightness + 0.5));
                Block(blocked, image, index);
            }
            // Kept with its final axes and centre, which PlaceSpots aims at.
            itsEllipsoids.push_back(e);
            break;
        }
    }
    itsObjectCount = UInt32(itsEllipsoids.size());
    // The labels, given in placement order, are renumbered to raster order.
    RenumberInRasterOrder(*itsLabels, itsObjectCount);
}

void XBenchDataGenerator::PlaceSpots() {
    const Options& o = itsOptions;
    // Seeded apart from the ellipsoids, so spot draws do not shift with how many draws the
    // ellipsoid tries used.
    XRandom random(XRandom::Mix(o.itsSeed + 1));
    const X3DRect image = itsSpotLabels->GetBounds();
    // A mask of its own: spots keep apart from each other but may overlap nuclei.
    std::vector<UInt8> blocked(image.GetVolume(), 0);
    UInt16* labels = Voxels(*itsSpotLabels);
    UInt16* spots = Voxels(*itsSpotsChannel);
    std::vector<std::pair<size_t, double>> voxels;
    for (UInt32 k = 0; k < o.itsSpotCount; ++k) {
        Ellipsoid s;
        const double base = random.Uniform(1.0, 3.0);
        // Radii of about 1 to 3, jittered by 15 percent per axis and never below 1.
        for (double& r : s.itsRadii) r = std::max(1.0, base * random.Uniform(0.85, 1.15));
        const double amplitude = random.Uniform(400, 1600);
        for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
            s.itsAxes = RandomRotation(random);
            const std::array<double, 3> reach = {s.Reach(0), s.Reach(1), s.Reach(2)};
            // Even-numbered spots go near an ellipsoid when any were placed; the rest, and all of
            // them when none were, take a free centre.
            if (k % 2 == 0 && !itsEllipsoids.empty()) {
                // Near an ellipsoid's surface: inside, straddling it, or just outside.
                const Ellipsoid& e = itsEllipsoids[size_t(random.Uniform() * double(itsEllipsoids.size()))];
                const Vector u = RandomDirection(random);
                // Q grows with the square of the distance, so the surface along u lies at 1 /
                // sqrt(Q(u)); t of 0.3 to 1.3 times that puts the centre inside, on, or just
                // beyond the surface.
                const double t = random.Uniform(0.3, 1.3) / std::sqrt(e.Q(u));
                s.itsCentre = {e.itsCentre[0] + t * u[0], e.itsCentre[1] + t * u[1], e.itsCentre[2] + t * u[2]};
                bool inside = true;
                const double size[3] = {double(image.GetWidth()), double(image.GetHeight()), double(image.GetDepth())};
                // The same margins RandomCentre keeps.
                for (int j = 0; j < 3; ++j)
                    inside = inside && s.itsCentre[j] >= reach[j] + 2 && s.itsCentre[j] <= size[j] - 3 - reach[j];
                if (!inside) continue;
            } else if (!RandomCentre(random, image, reach, s.itsCentre)) {
                continue;
            }
            voxels.clear();
            const bool clear = s.ForEachVoxel(image, [&](size_t index, double q) {
                if (blocked[index]) return false;
                voxels.emplace_back(index, q);
                return true;
            });
            if (!clear || voxels.empty()) continue;
            // One more than itsSpotCount, which each placed spot raises; renumbered once all spots
            // are placed.
            const UInt16 label = UInt16(itsSpotCount + 1);
            for (const auto& [index, q] : voxels) {
                labels[index] = label;
                // The bump is 1 at the centre and 0 at the surface and is added to the 5 percent
                // bleed already there, capped at 65535: amplitude 800 at q = 0.5 adds 200.
                const double bump = (1.0 - q) * (1.0 - q);
                spots[index] = UInt16(std::min(65535.0, spots[index] + std::floor(amplitude * bump + 0.5)));
                Block(blocked, image, index);
            }
            ++itsSpotCount;
            break;
        }
    }
    RenumberInRasterOrder(*itsSpotLabels, itsSpotCount);
}

void XBenchDataGenerator::AddNoise() {
    const double backgrounds[2] = {kNucleiBackground, kSpotsBackground};
    XVolume* channels[2] = {itsNuclei.get(), itsSpotsChannel.get()};
    for (int c = 0; c < 2; ++c) {
        UInt16* p = Voxels(*channels[c]);
        // Each voxel's noise word is mixed from the channel's salt and the voxel's index alone, so
        // it does not depend on the order in which voxels are visited.
        const UInt64 salt = XRandom::Mix(itsOptions.itsSeed + 2 + UInt64(c));
        for (UInt64 i = 0, n = channels[c]->GetBounds().GetVolume(); i < n; ++i) {
            const double signal = backgrounds[c] + p[i];
            // The variance is the read noise squared plus 0.6 per grey level: a background voxel
            // of 110 gives 36 + 66 = 102, a sigma of about 10.1.
            const double sigma = std::sqrt(kReadNoise * kReadNoise + kShotNoise * signal);
            const double noisy = signal + sigma * NormalFrom(XRandom::Mix(salt ^ (i * 0x9E3779B97F4A7C15ULL)));
            p[i] = UInt16(std::clamp(std::floor(noisy + 0.5), 0.0, 65535.0));
        }
    }
}

XBenchDataGenerator::Files XBenchDataGenerator::WriteFiles(const std::filesystem::path& folder) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw XException(kErrFile, XString::FromUTF8(folder.string() + ": " + ec.message()));
    const Files files = GetFiles(folder);
    // The old manifest goes first, so no manifest describes images while they are being rewritten;
    // a failure here is ignored.
    std::filesystem::remove(files.itsManifest, ec);

    XTiffWriter::Options options;
    std::copy(std::begin(itsOptions.itsCalibration), std::end(itsOptions.itsCalibration), options.itsCalibration);
    options.itsCompression = XTiffCompression::kNone;
    options.itsChannelNames = {"Nuclei", "Spots"};
    XTiffWriter::WriteHyperstack(files.itsImage, {{itsNuclei.get(), itsSpotsChannel.get()}}, options);
    options.itsChannelNames = {"Objects"};
    XTiffWriter::WriteHyperstack(files.itsLabels, {{itsLabels.get()}}, options);
    options.itsChannelNames = {"Spots"};
    XTiffWriter::WriteHyperstack(files.itsSpots, {{itsSpotLabels.get()}}, options);

    // The manifest is written to a side file and renamed only once complete, after all three
    // images.
    const std::filesystem::path partial = files.itsManifest.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << fmt::format("width {}\nheight {}\ndepth {}\nobjects {}\nspots {}\nseed {}\n", itsOptions.itsWidth,
                           itsOptions.itsHeight, itsOptions.itsDepth, itsObjectCount, itsSpotCount,
                           itsOptions.itsSeed);
        out << fmt::format("calibration {} {} {}\n", itsOptions.itsCalibration[0], itsOptions.itsCalibration[1],
                           itsOptions.itsCalibration[2]);
        // A failed write or flush throws before the rename, so no incomplete manifest takes the
        // final name.
        if (!out.flush()) throw XException(kErrFile, XString::FromUTF8(partial.string()));
    }
    std::filesystem::rename(partial, files.itsManifest, ec);
    if (ec) throw XException(kErrFile, XString::FromUTF8(files.itsManifest.string() + ": " + ec.message()));
    return files;
}
