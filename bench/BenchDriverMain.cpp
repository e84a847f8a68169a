// bench-driver: times the project's own code on the reference dataset, task
// by task, for the side-by-side comparison with scikit-image (scripts/bench).
//
//     bench-driver --data FOLDER [--repeat N] [--only TASK,...] [--cli PROGRAM] [--work FOLDER]
//
// The files are loaded once (the loading itself is timed as a task); every
// task then runs once to warm up and N times more (default 5), and the median
// is reported. Prints one JSON object: the dataset, and for each task its
// median and samples in seconds. Tasks:
//
//   load            read the image (two channels) and the label image from TIFF
//   load_spots      read the spots' label image
//   floor           one summing pass over the label image and both channels
//   scan            the label image into regions (XLabelScanner)
//   region_stats    scan, then region statistics on both channels and the centroid of every object,
//                   the statistics of all labels taken during the scan (as `measure` takes them)
//   region_stats_walk  the same with each object's statistics walked on its own (run with region_stats)
//   surface_area    the surface area of every object (found by a scan beforehand)
//   skeleton        the skeletal length and diameter of every object (found by a scan beforehand)
//   colocalise      colocalise the objects' session with the spots' session (10,000 x 20,000)
//   colocalise_store  storing copies of colocalise's output sessions, its library writing alone
//   session_write   store the measured objects' session in a library
//   session_read    read it back from the library
//   csv_export      export its objects table as comma-delimited text to a file
//   measure         `PROGRAM measure image --labels ...` end to end, in a fresh copy of a library into which
//                   the image was imported once, with the child's peak memory (only with --cli)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestHost.h"
#include "XArithmeticHelper.h"
#include "XArithmeticOperation.h"
#include "XBenchDataGenerator.h"
#include "XBenchTiming.h"
#include "XCentroidMemntStgy.h"
#include "XDBGetSample.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XImageStack.h"
#include "XLabelScanner.h"
#include "XLabelStatsPass.h"
#include "XProgress.h"
#include "XRegionLengthMemntStgy.h"
#include "XRegionMeasurementObject.h"
#include "XRegionStatsMemntStgy.h"
#include "XSampleDB.h"
#include "XSurfaceAreaMemntStgy.h"
#include "XTableView.h"
#include "XView.h"
#include "XViewManager.h"
#include "XVolumeSelectionProtocol.h"

namespace {
using Clock = std::chrono::steady_clock;
using json = nlohmann::ordered_json;

struct Options {
    std::filesystem::path data;
    std::filesystem::path work;
    std::filesystem::path cli;
    int repeat = 5;
    std::set<std::string> only;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n == 0 ? 0.0 : n % 2 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
}

// Runs `work` once to warm up and then `repeat` times, timing each run: the
// median processor time ("median"), and the wall times beside it.
json Time(int repeat, const std::function<void()>& work) {
    work();
    std::vector<double> samples, wall;
    for (int i = 0; i < repeat; ++i) {
        const Clock::time_point start = Clock::now();
        const double cpuStart = ProcessorSeconds();
        work();
        samples.push_back(ProcessorSeconds() - cpuStart);
        wall.push_back(Seconds(start));
    }
    return {{"median", Median(samples)}, {"samples", samples}, {"wall_median", Median(wall)}, {"wall", wall}};
}

// The loaded image as measuring sees it, shown in a view so that session
// arithmetic finds it: two channels of one timepoint, the file's calibration.
class XBenchImageView : public XView, public XVolumeSelectionProtocol {
public:
    explicit XBenchImageView(std::shared_ptr<XImageStack> stack) : itsStack(std::move(stack)) {}

    UInt32 GetChannelCount() const override { return itsStack->GetInfo().itsChannelCount; }
    XString GetChannelName(UInt32 c) const override { return itsStack->GetInfo().itsChannelNames.at(c - 1); }
    UInt32 GetTimepointCount() const override { return itsStack->GetInfo().itsTimepointCount; }
    XTime GetTimepointTime(UInt32 t) const override { return XTime(SInt64(t - 1) * XTime::kOneSecond); }
    std::unique_ptr<XVolume> GetVolume(UInt32 t, UInt32 c) const override { return itsStack->GetVolume(t, c); }
    X3DRect GetDatasetBounds() const override { return itsStack->GetBounds(); }
    void GetCalibration(double& x, double& y, double& z) const override {
        const double* cal = itsStack->GetInfo().itsCalibration;
        x = cal[0], y = cal[1], z = cal[2];
    }

private:
    std::shared_ptr<XImageStack> itsStack;
};

// Reads every (timepoint, channel) volume of a file into a fresh stack.
std::shared_ptr<XImageStack> Load(const std::filesystem::path& path) {
    auto stack = std::make_shared<XImageStack>(path);
    for (UInt32 t = 1; t <= stack->GetInfo().itsTimepointCount; ++t)
        for (UInt32 c = 1; c <= stack->GetInfo().itsChannelCount; ++c) stack->GetVolume(t, c);
    return stack;
}

// The memory-bandwidth floor: one pass reading every voxel of the volumes,
// added up in 32-bit partial sums that the compiler keeps in vector registers.
UInt64 SumVoxels(const std::vector<const XVolume*>& volumes) {
    UInt64 total = 0;
    for (const XVolume* volume : volumes) {
        const auto* p = reinterpret_cast<const UInt16*>(volume->GetBase());
        const size_t n = size_t(volume->GetBounds().GetVolume());
        for (size_t start = 0; start < n; start += 65536) {
            const size_t end = std::min(n, start + 65536);
            UInt32 partial = 0;
            for (size_t i = start; i < end; ++i) partial += p[i];
            total += partial;
        }
    }
    return total;
}

std::vector<XRegionMeasurementObject> MakeObjects(const std::vector<XLabelScanner::LabelRegion>& regions) {
    std::vector<XRegionMeasurementObject> objects;
    objects.reserve(regions.size());
    for (const XLabelScanner::LabelRegion& r : regions)
        objects.emplace_back(SInt32(r.itsLabel), XString("Region " + std::to_string(r.itsLabel)), r.itsRegion);
    return objects;
}

std::vector<XRegionMeasurementObject> MakeObjects(const XVolume& labels) {
    return MakeObjects(XLabelScanner::ScanLabels(labels));
}

// A session of the objects, each with its timepoint.
std::unique_ptr<XDataMeasurementSession> MakeSession(const XString& name,
                                                     std::vector<XRegionMeasurementObject>& objects) {
    auto session = std::make_unique<XDataMeasurementSession>(name);
    for (XRegionMeasurementObject& object : objects) {
        object.SetValue(1.0, "Timepoint");
        session->AddRow(object);
    }
    session->SetCounter(XDataMeasurementSession::kNextObjectID, UInt32(objects.size() + 1));
    return session;
}

class XDriver {
public:
    explicit XDriver(const Options& options) : itsOptions(options) {}
    json Run();

private:
    bool Wants(const std::string& task) const {
        if (task == "colocalise_store") return Wants("colocalise");
        if (task == "region_stats_walk") return Wants("region_stats");
        return itsOptions.only.empty() || itsOptions.only.count(task);
    }
    void Add(const std::string& task, const std::function<void()>& work) {
        if (!Wants(task)) return;
        std::fprintf(stderr, "bench-driver: %s\n", task.c_str());
        itsTasks[task] = Time(itsOptions.repeat, work);
    }
    void MeasureObjects(std::vector<XRegionMeasurementObject>& objects, XMeasurementStrategy& strategy) const {
        const XMeasurementContext context(itsView, 1);
        for (XRegionMeasurementObject& object : objects) strategy.Measure(object, context);
    }
    void RunComputeTasks();
    void RunLibraryTasks();
    void RunMeasureCommand();

    Options itsOptions;
    XBenchDataGenerator::Files itsFiles;
    std::shared_ptr<XImageStack> itsImage, itsLabels, itsSpots;
    XBenchImageView* itsView = nullptr;
    json itsTasks = json::object();
    json itsCounts = json::object();
};

json XDriver::Run() {
    itsFiles = XBenchDataGenerator::GetFiles(itsOptions.data);
    // First, while this process is small: a child's peak memory as the system
    // reports it includes what the child shared with this process before it
    // started the program.
    if (!itsOptions.cli.empty() && Wants("measure")) RunMeasureCommand();
    Add("load", [&] { itsImage = Load(itsFiles.itsImage), itsLabels = Load(itsFiles.itsLabels); });
    Add("load_spots", [&] { itsSpots = Load(itsFiles.itsSpots); });
    if (!itsImage) itsImage = Load(itsFiles.itsImage), itsLabels = Load(itsFiles.itsLabels);
    if (!itsSpots) itsSpots = Load(itsFiles.itsSpots);
    itsView = static_cast<XBenchImageView*>(
        XViewManager::GetManager().AddView(std::make_unique<XBenchImageView>(itsImage), 0));

    RunComputeTasks();
    RunLibraryTasks();

    const XImageInfo& info = itsImage->GetInfo();
    const UInt64 imageBytes = info.GetVolumeBytes() * info.itsChannelCount * info.itsTimepointCount;
    const UInt64 labelBytes = itsLabels->GetInfo().GetVolumeBytes();
    json result;
    result["dataset"] = {{"folder", itsOptions.data.string()},
                         {"size", {info.itsSizeZ, info.itsSizeY, info.itsSizeX}},
                         {"image_bytes", imageBytes},
                         {"label_bytes", labelBytes},
                         {"counts", itsCounts}};
    result["repeat"] = itsOptions.repeat;
    result["tasks"] = itsTasks;
    XViewManager::GetManager().CloseView(itsView);
    return result;
}

void XDriver::RunComputeTasks() {
    XProgressDisabler quiet;
    const std::unique_ptr<XVolume> labels = itsLabels->GetVolume(1, 1);
    const std::unique_ptr<XVolume> one = itsImage->GetVolume(1, 1), two = itsImage->GetVolume(1, 2);
    UInt64 checksum = 0;
    Add("floor", [&] { checksum = SumVoxels({labels.get(), one.get(), two.get()}); });
    itsCounts["checksum"] = checksum;

    size_t count = 0;
    Add("scan", [&] { count = XLabelScanner::ScanLabels(*labels).size(); });

    XRegionStatsMemntStgy stats;
    XCentroidMemntStgy centroid;
    // As `measure` does it: the labels scanned together with the statistics of
    // every label in both channels, which the strategy is answered from.
    UInt64 answered = 0;
    Add("region_stats", [&] {
        const UInt64 before = XLabelStatsPass::GetAnswerCount();
        const XLabelStatsPass pass(*labels, XLabelStatsPass::ChannelsOf(*itsView, 1));
        std::vector<XRegionMeasurementObject> objects = MakeObjects(pass.GetRegions());
        MeasureObjects(objects, stats);
        MeasureObjects(objects, centroid);
        count = objects.size();
        answered = XLabelStatsPass::GetAnswerCount() - before;
    });
    itsCounts["region_stats_answered"] = answered;
    // The same with each object's statistics walked on its own.
    Add("region_stats_walk", [&] {
        std::vector<XRegionMeasurementObject> objects = MakeObjects(*labels);
        MeasureObjects(objects, stats);
        MeasureObjects(objects, centroid);
        count = objects.size();
    });
    // The shape measurements of objects already found: the scan is its own task.
    std::vector<XRegionMeasurementObject> found = MakeObjects(*labels);
    XSurfaceAreaMemntStgy surface;
    Add("surface_area", [&] { MeasureObjects(found, surface); });
    XRegionLengthMemntStgy length;
    Add("skeleton", [&] { MeasureObjects(found, length); });
    itsCounts["objects"] = MakeObjects(*labels).size();
    itsCounts["spots"] = MakeObjects(*itsSpots->GetVolume(1, 1)).size();
}

void XDriver::RunLibraryTasks() {
    if (!Wants("colocalise") && !Wants("session_write") && !Wants("session_read") && !Wants("csv_export")) return;
    XProgressDisabler quiet;
    std::filesystem::create_directories(itsOptions.work);
    const std::filesystem::path libraryPath = itsOptions.work / "bench-driver.lmlib";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(libraryPath.string() + suffix);
    XSampleDB* db = &XSampleDB::OpenDefault(libraryPath);
    const UInt32 image = db->AddSample(std::make_unique<XDataFolder>("Image"), XSampleDB::kRoot, -1,
                                      XSampleDB::kChildTypeNormal);
    const UInt32 folder = XDataFolder::GetSessionsFolder(image, true);
    itsView->SetSampleID(image);

    // The objects measured as `measure` measures them, then two sessions for
    // the arithmetic holding the objects with their timepoints only.
    std::vector<XRegionMeasurementObject> objects = MakeObjects(*itsLabels->GetVolume(1, 1));
    std::vector<XRegionMeasurementObject> spots = MakeObjects(*itsSpots->GetVolume(1, 1));
    std::unique_ptr<XDataMeasurementSession> plainObjects = MakeSession("Objects", objects);
    XRegionStatsMemntStgy stats;
    XCentroidMemntStgy centroid;
    XSurfaceAreaMemntStgy surface;
    XRegionLengthMemntStgy length;
    for (XMeasurementStrategy* strategy : std::initializer_list<XMeasurementStrategy*>{&stats, &centroid, &surface, &length})
        MeasureObjects(objects, *strategy);
    std::unique_ptr<XDataMeasurementSession> measured = MakeSession("Measured objects", objects);

    if (Wants("colocalise")) {
        const UInt32 one = db->AddSample(std::move(plainObjects), folder, -1, XSampleDB::kChildTypeDerived);
        const UInt32 two = db->AddSample(MakeSession("Spots", spots), folder, -1, XSampleDB::kChildTypeDerived);
        // The sessions as every use of them finds them: read from the library file.
        XSampleDB::CloseDefault();
        db = &XSampleDB::OpenDefault(libraryPath);
        std::vector<UInt32> outputs;
        Add("colocalise", [&] {
            for (UInt32 id : outputs) db->DeleteSample(id);
            XArithmeticHelper helper(itsView, true);
            helper.SetCurrentOperation(1);
            helper.GetCurrentOperation()->SetSessionOne(one);
            helper.GetCurrentOperation()->SetSessionTwo(two);
            helper.PerformOperation();
            outputs = helper.GetCurrentOperation()->GetOutputSessionIDs();
        });
        json sizes = json::array();
        for (UInt32 id : outputs) sizes.push_back(XDBGetSample<XDataMeasurementSession>(id)->GetRowCount());
        itsCounts["colocalise_outputs"] = sizes;

        // Storing the output sessions on its own: the share of colocalise that
        // writes the library rather than computes (scikit-image keeps its
        // results in memory). Copies of the stored outputs, made beforehand.
        std::vector<std::vector<std::unique_ptr<XDataSample>>> copies(size_t(itsOptions.repeat) + 1);
        for (auto& set : copies)
            for (UInt32 id : outputs) set.push_back(XDBGetSample<XDataMeasurementSession>(id)->Duplicate(0));
        size_t next = 0;
        Add("colocalise_store", [&] {
            const UInt32 parent = db->GetNormalParent(one);
            for (std::unique_ptr<XDataSample>& copy : copies.at(next))
                db->AddSample(std::move(copy), parent, -1, XSampleDB::kChildTypeDerived);
            ++next;
        });
    }

    UInt32 stored = 0;
    Add("session_write", [&] {
        if (stored) db->DeleteSample(stored);
        auto copy = measured->Duplicate(0);
        copy->SetName("Measured objects");
        stored = db->AddSample(std::move(copy), folder, -1, XSampleDB::kChildTypeDerived);
    });
    if (!stored) stored = db->AddSample(measured->Duplicate(0), folder, -1, XSampleDB::kChildTypeDerived);
    Add("session_read", [&] {
        const std::unique_ptr<XDataSample> read = db->LoadWorkingCopy(stored);
        if (static_cast<const XDataMeasurementSession&>(*read).GetRowCount() != objects.size())
            throw XException(kErrStreamCorrupt, "the session read back differs");
    });
    const std::filesystem::path csv = itsOptions.work / "objects.csv";
    Add("csv_export", [&] {
        XTableView view(stored, XTableView::View::kObjects);
        const std::string text = XString("\r\n") + view.Export(true);
        std::ofstream out(csv, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        if (!out.flush()) throw XException(kErrFile, XString(csv.string()));
    });
    itsCounts["session_columns"] = measured->GetColumnCount();
    XSampleDB::CloseDefault();
}

void XDriver::RunMeasureCommand() {
    // A library holding the imported image, made once; every run measures in a fresh copy of it.
    const std::filesystem::path library = itsOptions.work / "measure.lmlib";
    const std::filesystem::path imported = itsOptions.work / "imported.lmlib";
    auto removeLibrary = [](const std::filesystem::path& path) {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    };
    removeLibrary(imported);
    RunChild({itsOptions.cli.string(), "--library", imported.string(), "import", itsFiles.itsImage.string(),
              "--name", "image"});
    std::vector<double> samples, wall;
    UInt64 peak = 0;
    auto once = [&] {
        removeLibrary(library);
        std::filesystem::copy_file(imported, library);
        const XChildRun run = RunChild({itsOptions.cli.string(), "--library", library.string(), "measure", "image",
                                        "--labels", itsFiles.itsLabels.string()});
        peak = std::max(peak, run.peakBytes);
        return run;
    };
    std::fprintf(stderr, "bench-driver: measure\n");
    once();
    for (int i = 0; i < itsOptions.repeat; ++i) {
        const XChildRun run = once();
        samples.push_back(run.processor), wall.push_back(run.wall);
    }
    itsTasks["measure"] = {{"median", Median(samples)}, {"samples", samples}, {"wall_median", Median(wall)},
                           {"wall", wall}, {"peak_rss_bytes", peak}};
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) options.data = argv[++i];
        else if (arg == "--work" && hasValue) options.work = argv[++i];
        else if (arg == "--cli" && hasValue) options.cli = argv[++i];
        else if (arg == "--repeat" && hasValue) options.repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--only" && hasValue) {
            std::stringstream list(argv[++i]);
            for (std::string task; std::getline(list, task, ',');) options.only.insert(task);
        } else return false;
    }
    if (options.work.empty()) options.work = options.data / "work";
    return !options.data.empty();
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs("usage: bench-driver --data FOLDER [--repeat N] [--only TASK,...] [--cli PROGRAM] [--work FOLDER]\n",
                   stderr);
        return 2;
    }
    try {
        // Preferences go to a private folder, not the user's.
        std::filesystem::create_directories(options.work / "config");
        setenv("XDG_CONFIG_HOME", (options.work / "config").c_str(), 1);
        StartTestHost();
        const json result = XDriver(options).Run();
        std::puts(result.dump(2).c_str());
        return 0;
    } catch (const XException& e) {
        std::fprintf(stderr, "bench-driver: %s\n", e.GetText().ToUTF8().c_str());
        return 1;
    }
}
