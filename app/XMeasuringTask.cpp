/*
 * Measures the objects of one image sample into a new measurement session. The objects are regions
 * found per timepoint (from a label image or by thresholding one channel), tracks read from a CSV
 * file, or polylines read from a line-graph file. Each path first picks the registry's strategies
 * that fit the object kind and the image's dimension, passing them through itsChoice. It then
 * hands the objects to a session builder from the sessions module. The finished session is stored
 * as a derived sample in the image's sessions folder under one undo step. MeasureRegions is the
 * timepoint loop both region paths share; itsTimepoints limits it, and an empty list means all
 * timepoints.
 */
#include "XMeasuringTask.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <fmt/format.h>

#include "X3DObjectFinder.h"
#include "XDBGetSample.h"
#include "XDataFolder.h"
#include "XException.h"
#include "XImageDataset.h"
#include "XImageSample.h"
#include "XImageStack.h"
#include "XLabelScanner.h"
#include "XLabelStatsPass.h"
#include "XLineGraphReader.h"
#include "XMeasurementSessionsProtocol.h"
#include "XMeasurementStrategyRegistryProtocol.h"
#include "XModuleServices.h"
#include "XProgress.h"
#include "XSampleDB.h"
#include "XSourceData.h"
#include "XTrackCsvReader.h"
#include "XUndoSample.h"

namespace {

constexpr UInt32 kProgressKind = 3;
constexpr UInt32 kProgressDelayMs = 2000;

// Track and polyline descriptions ignore the dimension; regions give e.g. "region objects of 3D
// data".
std::string DescribeObjects(UInt32 objectKind, UInt32 dimension) {
    if (objectKind == kSourceDataTrack) return "track objects";
    if (objectKind == kSourceDataPolyLine) return "polyline objects";
    return fmt::format("region objects of {} data", dimension == kSourceData2D ? "2D" : "3D");
}

// E.g. "512 x 512 x 40 voxels, 1 timepoint".
std::string DescribeSize(const X3DRect& bounds, UInt32 timepoints) {
    return fmt::format("{} x {} x {} voxels, {} timepoint{}", bounds.GetWidth(), bounds.GetHeight(), bounds.GetDepth(),
                       timepoints, timepoints == 1 ? "" : "s");
}

// The label image's volumes, checked to fit the dataset.
std::unique_ptr<XImageStack> OpenLabels(const std::filesystem::path& path, const XImageDataset& dataset) {
    // The stack is returned only after it matches the dataset's bounds and timepoint count exactly
    // and holds a single channel of a single component. Ownership passes to the caller.
    auto stack = std::make_unique<XImageStack>(path);
    const XImageInfo& info = stack->GetInfo();
    const std::string name = path.string();
    if (info.GetBounds() != dataset.GetDatasetBounds() || info.itsTimepointCount != dataset.GetTimepointCount())
        throw XException(kErrBadArgument,
                         XString::FromUTF8(fmt::format("the label image {} holds {}; the image has {}", name,
                                                       DescribeSize(info.GetBounds(), info.itsTimepointCount),
                                                       DescribeSize(dataset.GetDatasetBounds(),
                                                                    dataset.GetTimepointCount()))));
    if (info.itsChannelCount != 1 || info.itsComponentCount != 1)
        throw XException(kErrBadArgument,
                         XString::FromUTF8(fmt::format("the label image {} has {} channels of {} components; "
                                                       "labels are one channel of one component",
                                                       name, info.itsChannelCount, info.itsComponentCount)));
    // Only 32-bit floats are refused here; every other voxel type passes as labels.
    if (info.itsVoxelType == XVoxelType::kFloat32)
        throw XException(kErrBadArgument,
                         XString::FromUTF8(fmt::format("the label image {} holds floating-point voxels; labels are "
                                                       "whole numbers (8, 16 or 32 bits)", name)));
    return stack;
}

// The voxel of a position, when it lies in the box.
bool VoxelOf(const double position[3], const X3DRect& bounds, X3DPoint& voxel) {
    // Each axis is rounded to the nearest voxel and must fall in [low, high). With a width of 512,
    // x = 511.4 gives voxel 511, while x = 511.6 rounds to 512 and is outside. The negated
    // comparison also rejects NaN.
    const double limits[3][2] = {{double(bounds.itsLeft), double(bounds.itsRight)},
                                 {double(bounds.itsTop), double(bounds.itsBottom)},
                                 {double(bounds.itsFront), double(bounds.itsBack)}};
    SInt32 rounded[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double r = std::round(position[axis]);
        if (!(r >= limits[axis][0] && r < limits[axis][1])) return false;
        rounded[axis] = SInt32(r);
    }
    voxel = X3DPoint(rounded[0], rounded[1], rounded[2]);
    return true;
}

// A track of the file's spots, each checked against the dataset.
using TrackSpot = XMeasurementSessionBuilderProtocol::TrackSpot;

// Spot timepoints count from 1 here; with framesFromZero the message shows them minus one. For
// example, timepoint 6 is reported as "frame 5".
std::vector<TrackSpot> MakeTrack(const XTrackCsvReader::Track& source, const XImageDataset& dataset, const std::string& file,
                   bool framesFromZero) {
    const X3DRect bounds = dataset.GetDatasetBounds();
    std::vector<TrackSpot> track;
    for (const XTrackCsvReader::Spot& spot : source.itsSpots) {
        const auto where = [&] { return fmt::format("{}, line {}", file, spot.itsLine); };
        if (spot.itsTimepoint > dataset.GetTimepointCount()) {
            const std::string time = framesFromZero ? fmt::format("frame {}", spot.itsTimepoint - 1)
                                                    : fmt::format("timepoint {}", spot.itsTimepoint);
            throw XException(kErrFile, XString::FromUTF8(fmt::format(
                                           "{}: {} is beyond the image's {} timepoints{}", where(), time,
                                           dataset.GetTimepointCount(),
                                           framesFromZero ? " (frames count from 0)" : "")));
        }
        X3DPoint voxel;
        if (!VoxelOf(spot.itsPosition, bounds, voxel))
            throw XException(kErrFile, XString::FromUTF8(fmt::format(
                                           "{}: the spot at ({}, {}, {}) lies outside the image of {} x {} x {} "
                                           "voxels (positions are in voxels)",
                                           where(), spot.itsPosition[0], spot.itsPosition[1], spot.itsPosition[2],
                                           bounds.GetWidth(), bounds.GetHeight(), bounds.GetDepth())));
        // Each spot keeps both its rounded voxel and its exact position, narrowed to float.
        track.push_back({voxel, spot.itsTimepoint,
                         X3DPointF(float(spot.itsPosition[0]), float(spot.itsPosition[1]),
                                   float(spot.itsPosition[2]))});
    }
    return track;
}

// A polyline of a graph's nodes, each at its voxel (positions scaled by
// `perVoxel`, the size of a voxel in the file's unit), with IDs 1, 2, 3 … in
// node order.
X3DPolyLine MakePolyLine(const XLineGraphReader::Graph& graph, const X3DRect& bounds, const double perVoxel[3],
                         bool micrometres) {
    // Node i becomes polyline node i + 1. A node at x = 10 with 0.5 µm voxels lands on voxel 20.
    X3DPolyLine line;
    for (size_t i = 0; i < graph.itsNodes.size(); ++i) {
        const std::array<double, 3>& position = graph.itsNodes[i];
        const double scaled[3] = {position[0] / perVoxel[0], position[1] / perVoxel[1], position[2] / perVoxel[2]};
        X3DPoint voxel;
        if (!VoxelOf(scaled, bounds, voxel)) {
            // In micrometres the message also gives the image's extent in µm, width times voxel
            // size per axis.
            const std::string size =
                micrometres ? fmt::format(" ({} x {} x {} \xC2\xB5m; positions are read in \xC2\xB5m)",
                                          bounds.GetWidth() * perVoxel[0], bounds.GetHeight() * perVoxel[1],
                                          bounds.GetDepth() * perVoxel[2])
                            : std::string(" (positions are read in voxels)");
            throw XException(kErrFile, XString::FromUTF8(fmt::format(
                                           "{}: the node at ({}, {}, {}) lies outside the image of {} x {} x {} "
                                           "voxels{}",
                                           graph.DescribeNode(i), position[0], position[1], position[2],
                                           bounds.GetWidth(), bounds.GetHeight(), bounds.GetDepth(), size)));
        }
        line.AddNode(voxel);
    }
    for (const auto& [first, second] : graph.itsSegments) line.AddLine(first + 1, second + 1);
    return line;
}

}  // namespace

// The dataset is opened once here and shared by every method of the task.
XMeasuringTask::XMeasuringTask(UInt32 imageSampleID)
    : itsImageSampleID(imageSampleID), itsDataset(XImageDataset::Open(imageSampleID)) {}

XMeasuringTask::~XMeasuringTask() = default;

UInt32 XMeasuringTask::GetDimension() const {
    const X3DRect bounds = itsDataset->GetDatasetBounds();
    // A depth of exactly one slice counts as 2D; anything deeper counts as 3D.
    return bounds.itsBack - bounds.itsFront == 1 ? kSourceData2D : kSourceData3D;
}

// The text is a comma-separated list of numbers or ascending ranges from 1 to the image's
// timepoint count. The result is sorted, with repeats merged: "5,1-3,2" gives 1, 2, 3, 5. An empty
// text, an empty item (as in "1,,2" or "3-"), signs, blanks or values past UInt32 are refused.
std::vector<UInt32> XMeasuringTask::ParseTimepoints(const std::string& text) const {
    const UInt32 count = itsDataset->GetTimepointCount();
    const auto bad = [&](const std::string& why) {
        return XException(kErrBadArgument, XString::FromUTF8(fmt::format("the timepoint list \"{}\" {}", text, why)));
    };
    const auto number = [&](std::string_view item) {
        UInt32 value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (item.empty() || error != std::errc() || end != item.data() + item.size())
            throw bad("is not a list of timepoints such as 1-3,7 (timepoints count from 1)");
        if (value < 1 || value > count)
            throw bad(fmt::format("names timepoint {}; the image has timepoints 1 to {}", value, count));
        return value;
    };
    // The vector is indexed by timepoint; index 0 is never set.
    std::vector<bool> chosen(size_t(count) + 1, false);
    std::string_view rest = text;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const size_t dash = item.find('-');
        const UInt32 first = number(item.substr(0, dash));
        const UInt32 last = dash == std::string_view::npos ? first : number(item.substr(dash + 1));
        if (last < first) throw bad(fmt::format("has the range {}-{}, which runs backwards", first, last));
        for (UInt32 t = first; t <= last; ++t) chosen[t] = true;
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    std::vector<UInt32> timepoints;
    for (UInt32 t = 1; t <= count; ++t)
        if (chosen[t]) timepoints.push_back(t);
    return timepoints;
}

XMeasurementStrategyRegistryProtocol& XMeasuringTask::GetRegistry() {
    return XModuleServices::Get<XMeasurementStrategyRegistryProtocol>("the measurement strategies");
}

// A strategy must take the object kind. When it does not report support for kSourceData2D |
// kSourceData3D it applies at any dimension; otherwise it must also support this one.
bool XMeasuringTask::Applies(const XMeasurementStrategyProtocol& strategy, UInt32 objectKind, UInt32 dimension) {
    if (!strategy.SupportsSourceData(objectKind)) return false;
    if (!strategy.SupportsSourceData(kSourceData2D | kSourceData3D)) return true;
    return strategy.SupportsSourceData(dimension);
}

std::vector<XMeasurementStrategyProtocol*> XMeasuringTask::GetStrategies(UInt32 objectKind) const {
    const UInt32 dimension = GetDimension();
    std::vector<XMeasurementStrategyProtocol*> applicable;
    for (XMeasurementStrategyProtocol* strategy : GetRegistry().ListStrategies())
        if (Applies(*strategy, objectKind, dimension)) applicable.push_back(strategy);
    // The applicable list goes to itsChoice together with a description of the objects, and its
    // result is what is measured.
    return itsChoice.Select(applicable, DescribeObjects(objectKind, dimension));
}

XMeasuringTask::Result XMeasuringTask::MeasureLabels(const std::filesystem::path& labelImage,
                                                     const XString& sessionName) {
    itsDataset->CheckFile();
    std::unique_ptr<XImageStack> labels = OpenLabels(labelImage, *itsDataset);
    // Each timepoint's labels are scanned together with the statistics of every
    // label in the channels, which the statistics strategies are then answered
    // from; unless the labels and channels do not fit the memory limit together,
    // when the channels are read after the labels are let go and walked object by object.
    const std::vector<XMeasurementStrategyProtocol*> chosen = GetStrategies(kSourceDataVolume);
    // Channel statistics are gathered during the label scan only when some chosen strategy reads
    // intensities and everything fits together. That means what the image stacks hold, one label
    // volume and one timepoint's channels. For example, 1 GiB held + 2 GiB labels + 4 GiB channels
    // fits an 8 GiB limit.
    const bool intensities = XImageStack::GetHeldBytes() + labels->GetInfo().GetVolumeBytes() + TimepointChannelBytes() <=
                                 XImageStack::GetMemoryLimit() &&
                             ReadsIntensities(chosen);
    std::optional<XLabelStatsPass> pass;
    return MeasureRegions(
        chosen,
        [&](UInt32 t) {
            // Reset first: emplace's arguments are evaluated before it would destroy the old pass.
            // Without the reset, the previous timepoint's channels would still be held while the
            // next ones are read.
            pass.reset();
            pass.emplace(*labels->GetVolume(t, 1),
                         intensities ? XLabelStatsPass::ChannelsOf(*itsDataset, t) : std::vector<std::unique_ptr<XVolume>>());
            std::vector<XNamedRegion> found;
            for (const XLabelScanner::LabelRegion& label : pass->GetRegions())
                found.push_back({label.itsRegion, XString(fmt::format("Label {} (t{})", label.itsLabel, t))});
            // The regions are copied into found, so the label volume can go before the strategies
            // run. The pass itself lives on in the optional until the next timepoint.
            labels->Release(t);
            return found;
        },
        sessionName, "Measure Labels");
}

XMeasuringTask::Result XMeasuringTask::FindObjects(UInt32 channel, double threshold, UInt64 minimumVoxels,
                                                   const XString& sessionName) {
    // Channels count from 1.
    if (channel < 1 || channel > itsDataset->GetChannelCount())
        throw XException(kErrBadArgument, XString(fmt::format("the image has {} channels; there is no channel {}",
                                                              itsDataset->GetChannelCount(), channel)));
    // NaN and infinities are refused, since no voxel comparison with them would be meaningful.
    if (!std::isfinite(threshold))
        throw XException(kErrBadArgument, "the threshold must be a number");
    itsDataset->CheckFile();
    // Unsigned voxels are never below 0: such a threshold would take the whole image as one object.
    if (threshold < 0 && XDBGetSample<XImageSample>(itsImageSampleID)->GetVoxelType() != XVoxelType::kFloat32)
        throw XException(kErrBadArgument,
                         XString(fmt::format("the threshold {} is below 0, and the image's voxels never are", threshold)));
    X3DObjectFinder finder;
    finder.SetThreshold(threshold);
    // A minimum of 0 is raised to 1.
    finder.SetMinimumVoxelCount(std::max<UInt64>(minimumVoxels, 1));
    // Voxels touching at a face, an edge or a corner join one object.
    finder.SetConnectivity(26);
    return MeasureRegions(
        GetStrategies(kSourceDataVolume),
        [&](UInt32 t) {
            std::vector<XNamedRegion> found;
            // Numbering restarts at each timepoint: "Object 1 (t1)", "Object 1 (t2)".
            UInt32 number = 0;
            for (X3DRegion& region : finder.ApplyTool(*itsDataset->GetVolume(t, channel)))
                found.push_back({std::move(region), XString(fmt::format("Object {} (t{})", ++number, t))});
            return found;
        },
        sessionName, "Find Objects");
}

// True when any strategy needs volume source data, which is what makes measuring read channel
// intensities.
bool XMeasuringTask::ReadsIntensities(const std::vector<XMeasurementStrategyProtocol*>& strategies) {
    return std::any_of(strategies.begin(), strategies.end(), [](const XMeasurementStrategyProtocol* s) {
        return (s->GetRequiredSourceData() & kSourceDataVolume) != 0;
    });
}

// Voxels times components times voxel size times channels. For example, 512 x 512 x 100 voxels, 1
// component, 2 bytes and 3 channels give 157286400 bytes.
UInt64 XMeasuringTask::TimepointChannelBytes() const {
    const XDBGetSample<XImageSample> image(itsImageSampleID);
    return image->GetBounds().GetVolume() * image->GetComponentCount() * GetVoxelTypeSize(image->GetVoxelType()) *
           image->GetChannelCount();
}

// The intensity strategies read every channel of a timepoint at once. When
// those do not fit the memory limit together, measuring would read the
// channels again for every object (or fail halfway, depending on how the
// threads meet), so it is refused before anything is read.
void XMeasuringTask::CheckTimepointFitsMemory() const {
    const UInt64 bytes = TimepointChannelBytes(), limit = XImageStack::GetMemoryLimit();
    if (bytes > limit)
        throw XException(kErrImageFile,
                         XString::FromUTF8(fmt::format("{}: one timepoint's channels take {} bytes, which does not fit "
                                                       "the memory limit of {} bytes",
                                                       itsDataset->GetImagePath().string(), bytes, limit)));
}

XMeasuringTask::Result XMeasuringTask::MeasureRegions(const std::vector<XMeasurementStrategyProtocol*>& strategies,
                                                      const XRegionFinder& find, const XString& sessionName,
                                                      const XString& undoName) {
    Result result;
    result.itsStrategies = strategies;
    // Checked before the session is made or any timepoint is searched.
    if (ReadsIntensities(result.itsStrategies)) CheckTimepointFitsMemory();
    const std::unique_ptr<XMeasurementSessionBuilderProtocol> session = NewSession(sessionName);
    // An empty itsTimepoints means every timepoint from 1 to the dataset's count.
    std::vector<UInt32> timepoints = itsTimepoints;
    if (timepoints.empty())
        for (UInt32 t = 1; t <= itsDataset->GetTimepointCount(); ++t) timepoints.push_back(t);

    // One step per timepoint searched and one per object measured; the
    // objects' steps are added as each timepoint's objects are found.
    XProgress progress(UInt32(timepoints.size()), kProgressKind, kProgressDelayMs, false);
    progress.SetMessage("Measuring objects");
    for (const UInt32 t : timepoints) {
        std::vector<XNamedRegion> found = find(t);
        // The total grows by each timepoint's objects only once they are found, so the bar's end
        // moves as it runs.
        progress.SetCount(progress.GetCount() + UInt32(found.size()));
        progress.Increment();
        // The callback's count is cumulative for this timepoint. The increment brings done to
        // before + finished: with before 3, finished 5 and done 6, it adds 2.
        const UInt32 before = progress.GetDone();
        // IDs in the objects' order; the module measures them on every core.
        session->AddRegions(found, *itsDataset, t, result.itsStrategies,
                            [&](size_t finished) { progress.Increment(UInt32(before + finished - progress.GetDone())); });
        // Only the current timepoint's volumes are held: a time series larger than memory is measured.
        itsDataset->ReleaseTimepoint(t);
    }
    result.itsObjectCount = UInt32(session->GetObjectCount());
    // The object count is read before TakeSession hands the session over.
    result.itsSessionID = StoreSession(session->TakeSession(), undoName);
    return result;
}

XMeasuringTask::Result XMeasuringTask::ImportTracks(const std::filesystem::path& csvFile,
                                                    const XString& sessionName) {
    Result result;
    // Strategies are chosen before the file is read, so a choice problem surfaces before any
    // parsing.
    result.itsStrategies = GetStrategies(kSourceDataTrack);
    const XTrackCsvReader::Result read = XTrackCsvReader::ReadFile(csvFile);
    // Spots outside any track are only counted in the result; they are never measured.
    result.itsUntrackedSpots = read.itsUntrackedSpots;
    const std::unique_ptr<XMeasurementSessionBuilderProtocol> session = NewSession(sessionName);

    XProgress progress(UInt32(read.itsTracks.size()), kProgressKind, kProgressDelayMs, false);
    progress.SetMessage("Measuring tracks");
    for (const XTrackCsvReader::Track& source : read.itsTracks) {
        // Every spot is checked against the dataset, so a bad spot stops the import at that track
        // with its file line.
        const std::vector<TrackSpot> track = MakeTrack(source, *itsDataset, csvFile.string(), read.itsFramesFromZero);
        // Tracks are named by the file's ID, e.g. "Track 12".
        session->AddTrack(XString(fmt::format("Track {}", source.itsID)), track, double(source.itsID), *itsDataset,
                          result.itsStrategies);
        progress.Increment();
    }
    result.itsObjectCount = UInt32(session->GetObjectCount());
    result.itsSessionID = StoreSession(session->TakeSession(), "Import Tracks");
    return result;
}

XMeasuringTask::Result XMeasuringTask::ImportLines(const std::filesystem::path& file, const XString& sessionName,
                                                   LineUnits units, UInt32 timepoint) {
    const UInt32 timepoints = itsDataset->GetTimepointCount();
    if (timepoint < 1 || timepoint > timepoints)
        throw XException(kErrBadArgument, XString(fmt::format("the image has {} timepoint{}; there is no timepoint {}",
                                                              timepoints, timepoints == 1 ? "" : "s", timepoint)));
    Result result;
    result.itsStrategies = GetStrategies(kSourceDataPolyLine);
    // Unless units are given, SWC positions are read in micrometres and JSON positions in voxels.
    const bool micrometres = units == LineUnits::kMicrometres ||
                             (units == LineUnits::kFormatDefault &&
                              XLineGraphReader::FormatOf(file) == XLineGraphReader::Format::kSwc);
    double perVoxel[3] = {1.0, 1.0, 1.0};
    if (micrometres) {
        itsDataset->GetCalibration(perVoxel[0], perVoxel[1], perVoxel[2]);
        // Every axis needs a positive, finite voxel size; NaN fails the negated test.
        for (double size : perVoxel)
            if (!(size > 0 && std::isfinite(size)))
                throw XException(kErrBadArgument,
                                 XString("the image has no calibration to read micrometres with; give voxels"));
    }
    const X3DRect bounds = itsDataset->GetDatasetBounds();
    const std::unique_ptr<XMeasurementSessionBuilderProtocol> session = NewSession(sessionName);

    // One step per line, counted as the lines are read.
    XProgress progress(0, kProgressKind, kProgressDelayMs, false);
    progress.SetMessage("Measuring lines");
    UInt32 number = 0;
    XLineGraphReader::ReadFile(file, [&](XLineGraphReader::Graph&& graph) {
        ++number;
        // A graph timepoint of 0 means the file gave none; the reader counts from 1, so only the
        // upper bound needs checking.
        const UInt32 t = graph.itsTimepoint ? graph.itsTimepoint : timepoint;
        if (t > timepoints)
            throw XException(kErrFile,
                             XString::FromUTF8(fmt::format("{}: the timepoint {} is beyond the image's {} timepoints",
                                                           graph.Describe(), t, timepoints)));
        const XString name =
            graph.itsName.empty() ? XString(fmt::format("Line {}", number)) : XString::FromUTF8(graph.itsName);
        X3DPolyLine line = MakePolyLine(graph, bounds, perVoxel, micrometres);
        graph = XLineGraphReader::Graph();  // the nodes are in the polyline now
        session->AddPolyLine(name, std::move(line), *itsDataset, t, result.itsStrategies);
        progress.SetCount(progress.GetCount() + 1);
        progress.Increment();
    });
    result.itsObjectCount = UInt32(session->GetObjectCount());
    result.itsSessionID = StoreSession(session->TakeSession(), "Import Lines");
    return result;
}

// Two lines of text: the session's ID, name and image sample with the object count, then the
// strategies used.
std::string XMeasuringTask::DescribeResult(const Result& result) {
    XSampleDB& db = XSampleDB::GetDB();
    const UInt32 image =
        XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions").GetImageOf(result.itsSessionID);
    std::string text = fmt::format("Made session {} \"{}\" of image sample {} \"{}\": {} object{}\n",
                                   result.itsSessionID, db.GetSampleName(result.itsSessionID).ToUTF8(), image,
                                   db.GetSampleName(image).ToUTF8(), result.itsObjectCount,
                                   result.itsObjectCount == 1 ? "" : "s");
    text += "Measured with: " + DescribeStrategies(result.itsStrategies) + "\n";
    return text;
}

std::unique_ptr<XMeasurementSessionBuilderProtocol> XMeasuringTask::NewSession(const XString& name) {
    return XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions").NewSession(name);
}

// Commit is reached only when AddSample returns, so a failed add never commits the undo step. The
// session is filed as a derived child in the image's sessions folder.
UInt32 XMeasuringTask::StoreSession(std::unique_ptr<XDataSample> session, const XString& undoName) const {
    XSampleDB& db = XSampleDB::GetDB();
    XUndoSample undo(undoName, &db);
    const UInt32 folder = XDataFolder::GetSessionsFolder(itsImageSampleID, true);
    const UInt32 id = db.AddSample(std::move(session), folder, -1, XSampleDB::kChildTypeDerived);
    undo.Commit();
    return id;
}
