// demo: generates the bundled sample data into a folder, imports it into a
// fresh library there and runs the measuring, table and export commands on
// it, showing each command line as a user would type it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <memory>

#include "XChartExport.h"
#include "XCommand.h"
#include "XDataChart.h"
#include "XDBGetSample.h"
#include "XMeasurementSessionsProtocol.h"
#include "XModuleServices.h"
#include "XException.h"
#include "XImageSample.h"
#include "XSampleDataGenerator.h"
#include "XSessionResolver.h"

namespace {

// A measurement name and channel.
using XMeasurementKey = std::pair<XString, XString>;

const XMeasurementSessionsProtocol& Sessions() {
    return XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions");
}

struct DemoOptions {
    // A relative path, so by default the demo writes into the working directory.
    std::string out = "legacy-measurements-demo";
};

// What the demo makes, by name.
constexpr const char* kImageName = "Sample";
// These names are given as --name when creating the sessions and are used again later to look them
// up and to name the exported files.
constexpr const char* kNucleiSession = "Nuclei";
constexpr const char* kSpotsSession = "Spots";
constexpr const char* kTracksSession = "Spot tracks";
constexpr const char* kLinesSession = "Traced lines";
// Spots are Gaussian blobs of 500 to 1300 over a background of about 50.
constexpr const char* kSpotsThreshold = "250";
constexpr const char* kSpotsMinimumVoxels = "4";

// Removes an earlier library with its journal files.
void RemoveLibrary(const std::filesystem::path& path) {
    // Each remove reports through the error_code instead of throwing, so missing files or journal
    // files are skipped silently.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        std::filesystem::remove(path.string() + suffix, ec);
    }
}

// An argument as a shell would need it.
std::string Quote(const std::string& argument) {
    // An argument is left bare only if it is non-empty and made entirely of the listed characters.
    // Otherwise it is single-quoted, with each quote written as '\''. For example, Spot tracks
    // becomes 'Spot tracks', and an empty argument becomes ''.
    if (!argument.empty() && argument.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                        "0123456789-_./,=+:") == std::string::npos)
        return argument;
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool HasCommand(const std::string& name) {
    for (const XCommand::Entry& entry : XCommand::GetCommands())
        if (entry.name == name) return true;
    return false;
}

// Runs a registered command on the demo's library as the command line would,
// after printing the command line that does the same.
void RunCommand(XCommandContext& context, const std::vector<std::string>& arguments) {
    std::string line = "legacy-measurements --library " + Quote(context.libraryPath.string());
    for (const std::string& argument : arguments) line += " " + Quote(argument);
    fmt::print("\n$ {}\n", line);
    // Flushing before the command runs makes the printed line appear ahead of that command's own
    // output.
    std::fflush(stdout);
    for (const XCommand::Entry& entry : XCommand::GetCommands()) {
        if (entry.name != arguments.front()) continue;
        CLI::App app;
        CLI::App* command = app.add_subcommand(entry.name, entry.help);
        const XCommandRun run = entry.setup(*command);
        // CLI11's vector overload of parse expects the arguments last-first, so the command name
        // ends up at the back and is parsed first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
        if (run(context) != 0) throw XException(kErrBadArgument, XString::FromUTF8("the demo's step failed: " + line));
        std::fflush(stdout);
        return;
    }
    throw XException(kErrBadArgument, XString::FromUTF8("there is no command " + arguments.front()));
}

void Heading(const std::string& text) { fmt::print("\n== {} ==\n", text); }

// NaN values, such as a measurement an object lacks, print as "N/A".
std::string Number(double value) { return std::isnan(value) ? "N/A" : XString(value, 1, 1).ToUTF8(); }

// The first objects of a session with a few of their values.
void PrintFirstObjects(UInt32 sessionID, const std::vector<std::pair<std::string, XMeasurementKey>>& columns) {
    const XMeasurementSessionsProtocol& session = Sessions();
    const size_t count = session.GetObjectCount(sessionID);
    fmt::print("\nSession {} \"{}\": {} objects; the first three:\n", sessionID,
               session.GetSessionName(sessionID).ToUTF8(), count);
    std::vector<size_t> widths;
    fmt::print("{:>6}  {:<16}", "ID", "Name");
    for (const auto& [heading, key] : columns) {
        widths.push_back(std::max<size_t>(heading.size(), 10));
        // The nested {} takes the column width from the next argument.
        fmt::print("  {:>{}}", heading, widths.back());
    }
    fmt::print("\n");
    for (size_t row = 0; row < std::min<size_t>(3, count); ++row) {
        const XMeasurementSessionsProtocol::ObjectInfo object = session.GetObject(sessionID, row);
        fmt::print("{:>6}  {:<16}", object.itsID, object.itsName.ToUTF8());
        for (size_t c = 0; c < columns.size(); ++c)
            fmt::print("  {:>{}}",
                       Number(session.GetObjectValue(sessionID, row, columns[c].second.first, columns[c].second.second)),
                       widths[c]);
        fmt::print("\n");
    }
}

// One "Mean" column is added per channel of the image, keyed by measurement name and channel.
// Measurements that do not depend on a channel use an empty channel. The same region columns serve
// both the nuclei and the spots.
void PrintMeasuredValues(XCommandContext& context, UInt32 image) {
    XSampleDB& db = context.OpenLibrary();
    std::vector<std::pair<std::string, XMeasurementKey>> regionColumns = {{"Voxel Count", {"Voxel Count", ""}}};
    for (const XString& channel : XDBGetSample<XImageSample>(image)->GetChannelNames())
        regionColumns.push_back({"Mean " + channel.ToUTF8(), {"Mean", channel}});
    regionColumns.push_back({"Surface Area", {"Surface Area", ""}});
    regionColumns.push_back({"Skeletal Length", {"Skeletal Length", ""}});
    const std::vector<std::pair<std::string, XMeasurementKey>> trackColumns = {
        {"Total Length", {"Total Length", ""}},
        {"Displacement", {"Displacement", ""}},
        {"Track Velocity (vox/sec)", {"TrackVelocity", ""}},
        {"Track Velocity (\xC2\xB5m/sec)", {"CalTrackVelocity", ""}}};
    PrintFirstObjects(ResolveSession(db, kNucleiSession), regionColumns);
    PrintFirstObjects(ResolveSession(db, kSpotsSession), regionColumns);
    PrintFirstObjects(ResolveSession(db, kTracksSession), trackColumns);
    const std::vector<std::pair<std::string, XMeasurementKey>> lineColumns = {
        {"Total Length", {"Total Length", ""}},
        {"Total Length (\xC2\xB5m)", {"Total Calibrated Length", ""}},
        {"Longest Length", {"Longest Length", ""}},
        {"Longest Length (\xC2\xB5m)", {"Calibrated Longest Length", ""}}};
    PrintFirstObjects(ResolveSession(db, kLinesSession), lineColumns);
}

// Session arithmetic on the nuclei and the spots: the spots touching
// nuclei, and the spots inside them, as new sessions with their summaries.
void RunArithmetic(XCommandContext& context, UInt32 image) {
    if (!HasCommand("arithmetic")) {
        fmt::print("\nThe session arithmetic command is not part of this build; this step is left out.\n");
        return;
    }
    for (const char* operation : {"colocalise", "internalise"}) {
        // The comma operator opens the library before the IDs are read; the IDs taken before the
        // command are what let the new sessions be told apart afterwards.
        const std::vector<UInt32> before = (context.OpenLibrary(), Sessions().GetSessionIDs(image));
        RunCommand(context, {"arithmetic", operation, kNucleiSession, kSpotsSession});
        // The library is opened again before the sessions the command made are read.
        context.OpenLibrary();
        for (UInt32 session : Sessions().GetSessionIDs(image)) {
            if (std::find(before.begin(), before.end(), session) != before.end()) continue;
            // An empty new session gets only a message instead of a summary table.
            if (Sessions().GetObjectCount(session) == 0)
                fmt::print("\nSession {} has no objects: no summary.\n", session);
            else
                RunCommand(context, {"table", std::to_string(session), "--view", "summary"});
        }
    }
}

// The charts of the nuclei's volumes per timepoint and of the spot tracks'
// paths, each exported as a PNG picture (when the chart-drawing library is
// there) and as CSV data.
void RunCharts(XCommandContext& context, const std::filesystem::path& folder) {
    if (!HasCommand("chart")) {
        fmt::print("\nThe chart commands are not part of this build; this step is left out.\n");
        return;
    }
    // Each entry pairs a chart command with the base name of its exported files.
    const std::pair<std::vector<std::string>, const char*> charts[] = {
        {{"chart", kNucleiSession, "--measurements", "Volume", "--organise", "timepoint"}, "nuclei-volumes"},
        {{"chart-tracks", kTracksSession, "--as", "relative"}, "spot-tracks"}};
    for (const auto& [command, file] : charts) {
        const std::vector<UInt32> before =
            (context.OpenLibrary(), XSampleDB::GetDB().GetAllSamples(XDataChart::kVersion, 0));
        RunCommand(context, command);
        const std::vector<UInt32> after = (context.OpenLibrary(), XSampleDB::GetDB().GetAllSamples(XDataChart::kVersion, 0));
        // Exactly one new chart must appear; the new chart's ID is then taken as the last ID in
        // GetAllSamples' list.
        if (after.size() != before.size() + 1) throw XException(kErrBadArgument, "the demo's chart was not made");
        const std::string chart = std::to_string(after.back());
        // CSV is always exported, while the PNG below depends on the drawing library's file
        // existing.
        RunCommand(context, {"chart-export", chart, "--output", (folder / (std::string(file) + ".csv")).string()});
        if (!std::filesystem::exists(FindChartDrawingLibrary())) {
            fmt::print("\nThe chart-drawing library is not installed: no PNG picture of chart {}.\n", chart);
            continue;
        }
        RunCommand(context, {"chart-export", chart, "--output", (folder / (std::string(file) + ".png")).string(),
                             "--size", "900x600"});
    }
    RunCommand(context, {"charts", kImageName});
}

// The steps run in a fixed order: generate the files, replace the library, import and measure,
// print values, export summaries, then arithmetic and charts. Each later step looks up sessions by
// the names the earlier steps gave them.
int RunDemo(const DemoOptions& options, XCommandContext& outer) {
    const std::filesystem::path folder = options.out;
    Heading("Sample data");
    const XSampleDataGenerator generator;
    const XSampleDataGenerator::Files files = generator.WriteFiles(folder, "sample");
    const XSampleDataGenerator::Options& data = generator.GetOptions();
    fmt::print("{} x {} x {} voxels, {} timepoints, channels {} and {}: {} nuclei (labelled in the label image) "
               "and {} spots moving along their tracks; a traced tree and a filament in an SWC file\n",
               data.itsWidth, data.itsHeight, data.itsDepth, data.itsTimepoints,
               XSampleDataGenerator::kNucleiChannel, XSampleDataGenerator::kSpotsChannel,
               generator.GetNuclei().size(), generator.GetSpots().size());
    for (const auto& path : {files.itsImage, files.itsLabels, files.itsTracks, files.itsTracedLines})
        fmt::print("  {}\n", path.string());

    const std::filesystem::path libraryPath = folder / "measurements.lmlib";
    // The default library is closed before the old files are removed and the new context opens the
    // fresh library.
    XSampleDB::CloseDefault();
    RemoveLibrary(libraryPath);
    // The demo's context keeps the caller's host but uses its own library path.
    XCommandContext context{libraryPath, outer.host};

    Heading("Import and measure");
    RunCommand(context, {"import", files.itsImage.string(), "--name", kImageName});
    RunCommand(context, {"measure", kImageName, "--labels", files.itsLabels.string(), "--name", kNucleiSession});
    RunCommand(context, {"find-objects", kImageName, "--channel", XSampleDataGenerator::kSpotsChannel, "--threshold",
                         kSpotsThreshold, "--min-voxels", kSpotsMinimumVoxels, "--name", kSpotsSession});
    RunCommand(context, {"import-tracks", kImageName, files.itsTracks.string(), "--name", kTracksSession});
    RunCommand(context, {"import-lines", kImageName, files.itsTracedLines.string(), "--name", kLinesSession});
    RunCommand(context, {"sessions", kImageName});

    // Resolved only after "import" has created the image sample.
    const UInt32 image = ResolveImageSample(context.OpenLibrary(), kImageName);
    Heading("Measured values");
    PrintMeasuredValues(context, image);

    Heading("Summaries and exports");
    // Each session is exported with its view to <folder>/<session>.csv, for example "Spot
    // tracks.csv".
    const std::pair<const char*, const char*> exports[] = {
        {kNucleiSession, "objects"}, {kSpotsSession, "objects"}, {kTracksSession, "track"}};
    for (const auto& [session, view] : exports) {
        RunCommand(context, {"table", session, "--view", "summary"});
        RunCommand(context, {"export", session, "--view", view, "--format", "csv", "--output",
                             (folder / (std::string(session) + ".csv")).string()});
    }

    Heading("Session arithmetic");
    RunArithmetic(context, image);

    Heading("Charts");
    RunCharts(context, folder);

    fmt::print("\nEverything is in {}; the library is {}.\n", folder.string(), libraryPath.string());
    return 0;
}

const XCommand gDemo("demo",
                     "generate sample data into a folder, measure it into a fresh library there and show the results",
                     [](CLI::App& command) -> XCommandRun {
                         auto options = std::make_shared<DemoOptions>();
                         // An existing demo library in the folder is deleted by RemoveLibrary
                         // before the new one is made.
                         command.add_option("--out", options->out,
                                            "the folder for the sample images, the library and the exported "
                                            "tables (made when absent; an earlier demo there is replaced)")
                             ->type_name("DIR")
                             ->capture_default_str();
                         command.footer("\nExample:\n  legacy-measurements demo --out /tmp/lm-demo\n"
                                        "Each step is printed as the command line that does it; run them on the "
                                        "library it makes to try further.");
                         return [options](XCommandContext& context) { return RunDemo(*options, context); };
                     });

}  // namespace
