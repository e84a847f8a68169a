// bench-scale: how the project scales on one machine (scripts/bench, after
// the side-by-side table): the measuring of 4D datasets of growing length,
// one thread against two, a session of 100,000 objects shown, exported and
// edited, and the longest path of a large branched line.
//
//     bench-scale --data FOLDER --cli PROGRAM [--work FOLDER] [--timepoints 3,6,12] [--objects 100000]
//                 [--only timepoints,threads,session,path] [--keep]
//
// --only runs the named parts alone; --keep leaves the large session's
// library (scale-session.lmlib in the work folder) for profiling.
// FOLDER holds the reference dataset (bench-data). Commands run as child
// processes, each timed (wall and processor time) with its peak memory;
// ratios compare runs of the same invocation of this program. Prints one
// JSON object.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

#include "TestHost.h"
#include "XBenchDataGenerator.h"
#include "XBenchTiming.h"
#include "XCentroidMemntStgy.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XImageStack.h"
#include "XLabelScanner.h"
#include "XLineLengthMemntStgy.h"
#include "XMeasurementContext.h"
#include "XMemoryStream.h"
#include "XPolyLineMeasurementObject.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XRegionStatsMemntStgy.h"
#include "XSampleDB.h"
#include "XTiffWriter.h"
#include "XVolumeSelectionProtocol.h"

namespace {
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

struct Options {
    fs::path data, work, cli;
    std::vector<UInt32> timepoints{3, 6, 12};
    UInt32 objects = 100000;
    std::vector<std::string> only;  // the parts to run (all when empty)
    bool keep = false;              // keep the large session's library (for profiling)
};

// A child run of the program as a result row: wall and processor seconds, peak resident bytes.
json RunChildRow(const std::vector<std::string>& args) {
    const XChildRun run = RunChild(args);
    return {{"wall", run.wall}, {"processor", run.processor}, {"peak_rss_bytes", run.peakBytes}};
}

// The volumes of a stack (or none) as measuring sees them, with a calibration.
class XStackDataset : public XVolumeSelectionProtocol {
public:
    XStackDataset(const XImageStack* stack, const X3DRect& bounds, UInt32 channels)
        : itsStack(stack), itsBounds(bounds), itsChannels(channels) {}
    UInt32 GetChannelCount() const override { return itsChannels; }
    XString GetChannelName(UInt32 c) const override { return XString("Channel " + std::to_string(c)); }
    UInt32 GetTimepointCount() const override { return 1; }
    XTime GetTimepointTime(UInt32) const override { return XTime(0); }
    std::unique_ptr<XVolume> GetVolume(UInt32 t, UInt32 c) const override {
        return itsStack ? itsStack->GetVolume(t, c) : nullptr;
    }
    X3DRect GetDatasetBounds() const override { return itsBounds; }
    void GetCalibration(double& x, double& y, double& z) const override { x = 0.2, y = 0.2, z = 0.5; }

private:
    const XImageStack* itsStack;
    X3DRect itsBounds;
    UInt32 itsChannels;
};

void RemoveLibrary(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
}

// A sample's stored form read with SQLite alone: inline, or its chunks in list order.
std::vector<UInt8> StoredForm(sqlite3* db, UInt32 id) {
    auto column = [db](const char* sql, SInt64 key) {
        std::vector<UInt8> bytes;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, key);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* data = static_cast<const UInt8*>(sqlite3_column_blob(stmt, 0));
            bytes.assign(data, data + sqlite3_column_bytes(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return bytes;
    };
    std::vector<UInt8> form = column("SELECT data FROM samples WHERE id = ?1", id);
    if (!form.empty()) return form;
    const std::vector<UInt8> list = column("SELECT list FROM sample_chunks WHERE id = ?1", id);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM chunks WHERE id = ?1", -1, &stmt, nullptr);
    for (size_t at = 8; at + 8 <= list.size(); at += 8) {
        SInt64 chunk = 0;
        std::memcpy(&chunk, list.data() + at, 8);
        sqlite3_bind_int64(stmt, 1, chunk);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* data = static_cast<const UInt8*>(sqlite3_column_blob(stmt, 0));
            form.insert(form.end(), data, data + sqlite3_column_bytes(stmt, 0));
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return form;
}

UInt64 LibraryBytes(const fs::path& path) {
    UInt64 total = 0;
    for (const char* suffix : {"", "-wal"}) {
        std::error_code ec;
        const UInt64 size = fs::file_size(path.string() + suffix, ec);
        if (!ec) total += size;
    }
    return total;
}

class XScaleBench {
public:
    explicit XScaleBench(Options options) : itsOptions(std::move(options)) {}
    json Run();

private:
    json Cli(std::vector<std::string> args, const fs::path& library) const {
        args.insert(args.begin(), {itsOptions.cli.string(), "--library", library.string()});
        std::fprintf(stderr, "bench-scale:");
        for (size_t i = 3; i < args.size(); ++i) std::fprintf(stderr, " %s", args[i].c_str());
        std::fprintf(stderr, "\n");
        return RunChildRow(args);
    }
    void MeasureTimepoints();
    void Threads();
    void LargeSession();
    // A library holding a session of `count` copies of the measured objects,
    // shown, exported and summarised; with `edits`, also edited and undone.
    json SessionRun(const std::vector<XRegionMeasurementObject>& measured, UInt32 count, bool edits);
    void LongestPath();

    Options itsOptions;
    XBenchDataGenerator::Files itsFiles;
    json itsResult = json::object();
};

json XScaleBench::Run() {
    itsFiles = XBenchDataGenerator::GetFiles(itsOptions.data);
    fs::create_directories(itsOptions.work);
    auto wanted = [this](const char* part) {
        return itsOptions.only.empty() ||
               std::find(itsOptions.only.begin(), itsOptions.only.end(), part) != itsOptions.only.end();
    };
    if (wanted("timepoints")) MeasureTimepoints();
    if (wanted("threads")) Threads();
    if (wanted("session")) LargeSession();
    if (wanted("path")) LongestPath();
    return itsResult;
}

// `measure` of the reference volumes repeated over T timepoints, on one thread.
void XScaleBench::MeasureTimepoints() {
    const XImageStack image(itsFiles.itsImage), labels(itsFiles.itsLabels);
    const UInt64 timepointBytes = image.GetInfo().GetVolumeBytes() * image.GetInfo().itsChannelCount +
                                  labels.GetInfo().GetVolumeBytes();
    json rows = json::array();
    for (UInt32 t : itsOptions.timepoints) {
        const fs::path imageFile = itsOptions.work / fmt::format("image-t{}.tif", t);
        const fs::path labelFile = itsOptions.work / fmt::format("labels-t{}.tif", t);
        if (!fs::exists(labelFile)) {
            std::fprintf(stderr, "bench-scale: writing %u timepoints\n", t);
            const auto one = image.GetVolume(1, 1), two = image.GetVolume(1, 2), label = labels.GetVolume(1, 1);
            XTiffWriter::Options options;
            options.itsChannelNames = image.GetInfo().itsChannelNames;
            for (int axis = 0; axis < 3; ++axis) options.itsCalibration[axis] = image.GetInfo().itsCalibration[axis];
            XTiffWriter::WriteHyperstack(imageFile, std::vector<std::vector<const XVolume*>>(t, {one.get(), two.get()}),
                                         options);
            XTiffWriter::WriteHyperstack(labelFile, std::vector<std::vector<const XVolume*>>(t, {label.get()}), {});
        }
        const fs::path library = itsOptions.work / "scale-measure.lmlib";
        RemoveLibrary(library);
        Cli({"import", imageFile.string(), "--name", "image"}, library);
        json run = Cli({"measure", "image", "--labels", labelFile.string(), "--threads", "1"}, library);
        run["timepoints"] = t;
        rows.push_back(run);
        RemoveLibrary(library);
    }
    itsResult["timepoints"] = {{"timepoint_bytes", timepointBytes}, {"runs", rows}};
}

// `measure` and colocalise on one thread and on two, the same command lines otherwise.
void XScaleBench::Threads() {
    const fs::path base = itsOptions.work / "scale-threads.lmlib", library = itsOptions.work / "scale-run.lmlib";
    RemoveLibrary(base);
    Cli({"import", itsFiles.itsImage.string(), "--name", "image"}, base);
    json measure = json::object(), colocalise = json::object();
    for (const char* threads : {"1", "2"}) {
        RemoveLibrary(library);
        fs::copy_file(base, library);
        measure[threads] = Cli({"measure", "image", "--labels", itsFiles.itsLabels.string(), "--threads", threads},
                               library);
    }
    // Sessions of the objects and the spots holding their timepoints only, then colocalise.
    Cli({"measure", "image", "--labels", itsFiles.itsLabels.string(), "--name", "Objects", "--strategies", "1"}, base);
    Cli({"measure", "image", "--labels", itsFiles.itsSpots.string(), "--name", "Spots", "--strategies", "1"}, base);
    for (const char* threads : {"1", "2"}) {
        RemoveLibrary(library);
        fs::copy_file(base, library);
        colocalise[threads] = Cli({"arithmetic", "colocalise", "Objects", "Spots", "--threads", threads}, library);
    }
    RemoveLibrary(library);
    RemoveLibrary(base);
    itsResult["threads"] = {{"measure", measure}, {"colocalise", colocalise}};
}

// A session of many objects: the reference objects measured (statistics and
// centroid) and repeated, shifted in z, with IDs of their own.
void XScaleBench::LargeSession() {
    XProgressDisabler quiet;
    const XImageStack labels(itsFiles.itsLabels), image(itsFiles.itsImage);
    const XStackDataset dataset(&image, image.GetBounds(), image.GetInfo().itsChannelCount);
    const auto regions = XLabelScanner::ScanLabels(*labels.GetVolume(1, 1));
    XRegionStatsMemntStgy stats;
    XCentroidMemntStgy centroid;
    const XMeasurementContext context(&dataset, 1);
    std::vector<XRegionMeasurementObject> measured;
    for (const auto& r : regions) {
        measured.emplace_back(SInt32(r.itsLabel), XString("Region"), r.itsRegion);
        stats.Measure(measured.back(), context);
        centroid.Measure(measured.back(), context);
    }
    // The scaling in the number of objects: 10^3, 10^4 and the full count,
    // which alone is also edited.
    json sizes = json::array();
    std::vector<UInt32> counts;
    for (UInt32 smaller : {1000u, 10000u})
        if (UInt64(smaller) * 10 <= itsOptions.objects) counts.push_back(smaller);
    counts.push_back(itsOptions.objects);
    for (UInt32 count : counts) {
        const bool largest = count == counts.back();
        json run = SessionRun(measured, count, largest);
        json shown = run["commands"];
        for (const char* edit : {"delete", "delete_again", "undo"}) shown.erase(edit);
        sizes.push_back({{"objects", count},
                         {"session_bytes", run["session_bytes"]},
                         {"read_bytes_seconds", run["read_bytes_seconds"]},
                         {"commands", shown}});
        if (largest) itsResult["session"] = run;
    }
    itsResult["session_sizes"] = sizes;
}

json XScaleBench::SessionRun(const std::vector<XRegionMeasurementObject>& measured, UInt32 count, bool edits) {
    const fs::path library = itsOptions.work / "scale-session.lmlib";
    RemoveLibrary(library);
    UInt32 sessionID = 0;
    {
        XSampleDB& db = XSampleDB::OpenDefault(library);
        const UInt32 folder = XDataFolder::GetSessionsFolder(
            db.AddSample(std::make_unique<XDataFolder>("Image"), XSampleDB::kRoot, -1, XSampleDB::kChildTypeNormal),
            true);
        auto session = std::make_unique<XDataMeasurementSession>("Many objects");
        for (UInt32 id = 1; id <= count; ++id) {
            const XRegionMeasurementObject& source = measured[(id - 1) % measured.size()];
            std::unique_ptr<XMeasurementObject> copy = source.CloneObject();
            copy->SetID(SInt32(id));
            copy->SetName(XString("Region " + std::to_string(id)));
            session->AddRow(*copy);
        }
        session->SetCounter(XDataMeasurementSession::kNextObjectID, count + 1);
        sessionID = db.AddSample(std::move(session), folder, -1, XSampleDB::kChildTypeDerived);
        XSampleDB::CloseDefault();
    }
    // Reading the session's bytes from the library, as the floor of every reading of it.
    double readSeconds = 1e9;
    UInt64 sessionBytes = 0;
    for (int i = 0; i < 3; ++i) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const double start = ProcessorSeconds();
        std::vector<UInt8> copy = StoredForm(db, sessionID);
        sessionBytes = copy.size();
        readSeconds = std::min(readSeconds, ProcessorSeconds() - start);
        sqlite3_close(db);
    }
    const std::string id = std::to_string(sessionID);
    const fs::path csv = itsOptions.work / "scale-export.csv";
    json commands = json::object();
    commands["table"] = Cli({"table", id, "--format", "tsv"}, library);
    commands["export"] = Cli({"export", id, "--format", "csv", "--output", csv.string()}, library);
    commands["summary"] = Cli({"table", id, "--view", "summary"}, library);
    fs::remove(csv);
    json result = {{"objects", count}, {"session_bytes", sessionBytes}, {"read_bytes_seconds", readSeconds}};
    if (edits) {
        // Two steps: the first may grow the file by the session's new copy; later ones reuse the pages freed.
        const UInt64 before = LibraryBytes(library);
        commands["delete"] = Cli({"delete-objects", id, "--rows", std::to_string(count / 20)}, library);
        const UInt64 afterDelete = LibraryBytes(library);
        commands["delete_again"] = Cli({"delete-objects", id, "--rows", std::to_string(count / 20 + count / 100)}, library);
        const UInt64 afterSecond = LibraryBytes(library);
        commands["undo"] = Cli({"undo"}, library);
        const UInt64 afterUndo = LibraryBytes(library);
        result.update({{"library_bytes_before", before},
                       {"library_bytes_after_delete", afterDelete},
                       {"library_bytes_after_second_delete", afterSecond},
                       {"library_bytes_after_undo", afterUndo}});
    }
    result["commands"] = commands;
    if (!itsOptions.keep) RemoveLibrary(library);
    return result;
}

// The longest path of a random branched line of many nodes (a random tree:
// each node joins an earlier one), uncalibrated and calibrated.
void XScaleBench::LongestPath() {
    XProgressDisabler quiet;
    const UInt32 nodes = itsOptions.objects;
    std::mt19937 random(20261213);
    XMemoryStream form;
    X3DPolyLine().WriteStream2(form, 0);
    std::vector<UInt8> bytes = form.TakeBuffer();
    // The empty line's form, its counts replaced: version, next ID, colour, nodes, lines.
    XMemoryStream out;
    out.WriteBuffer8(bytes.data(), bytes.size() - 16);
    out.Write32(nodes + 1);
    out.Write32(0xFF000000);
    out.Write32(nodes);
    std::vector<X3DPoint> points(nodes);
    std::vector<UInt32> parent(nodes, 0);
    for (UInt32 i = 0; i < nodes; ++i) {
        if (i) parent[i] = UInt32(random() % i);
        const X3DPoint base = i ? points[parent[i]] : X3DPoint{0, 0, 0};
        points[i] = {base.x + SInt32(random() % 7) - 3, base.y + SInt32(random() % 7) - 3, base.z + SInt32(random() % 3) - 1};
        out.Write32(i + 1);
        out.Write32(UInt32(points[i].x)), out.Write32(UInt32(points[i].y)), out.Write32(UInt32(points[i].z));
    }
    out.Write32(nodes - 1);
    for (UInt32 i = 1; i < nodes; ++i) {
        out.Write32(parent[i] + 1);
        out.Write32(i + 1);
    }
    XMemoryStream in(out.TakeBuffer());
    X3DPolyLine line;
    line.ReadStream2(in, 0);
    const XStackDataset dataset(nullptr, X3DRect(-100000, -100000, -100000, 100000, 100000, 100000), 1);
    XPolyLineMeasurementObject object(1, XString("Tree"), line);
    const double start = ProcessorSeconds();
    XLineLengthMemntStgy().Measure(object, XMeasurementContext(&dataset, 1));
    itsResult["longest_path"] = {{"nodes", nodes},
                                 {"seconds", ProcessorSeconds() - start},
                                 {"longest", object.GetValue("Longest Length")}};
}

bool ParseOptions(int argc, char** argv, Options& options) {
    auto list = [](const std::string& text) {
        std::vector<UInt32> values;
        std::stringstream in(text);
        for (std::string v; std::getline(in, v, ',');) values.push_back(UInt32(std::stoul(v)));
        return values;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) options.data = argv[++i];
        else if (arg == "--work" && hasValue) options.work = argv[++i];
        else if (arg == "--cli" && hasValue) options.cli = argv[++i];
        else if (arg == "--timepoints" && hasValue) options.timepoints = list(argv[++i]);
        else if (arg == "--objects" && hasValue) options.objects = UInt32(std::stoul(argv[++i]));
        else if (arg == "--only" && hasValue) {
            std::stringstream in(argv[++i]);
            for (std::string part; std::getline(in, part, ',');) options.only.push_back(part);
        } else if (arg == "--keep") options.keep = true;
        else return false;
    }
    if (options.work.empty()) options.work = options.data / "scale";
    return !options.data.empty() && !options.cli.empty() && options.objects >= 2;
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs("usage: bench-scale --data FOLDER --cli PROGRAM [--work FOLDER] [--timepoints 3,6,12] "
                   "[--objects N]\n       [--only timepoints,threads,session,path] [--keep]\n",
                   stderr);
        return 2;
    }
    try {
        fs::create_directories(options.work / "config");
        setenv("XDG_CONFIG_HOME", (options.work / "config").c_str(), 1);
        StartTestHost();
        std::puts(XScaleBench(options).Run().dump(2).c_str());
        return 0;
    } catch (const XException& e) {
        std::fprintf(stderr, "bench-scale: %s\n", e.GetText().ToUTF8().c_str());
        return 1;
    }
}
