// import-tracks: makes a measurement session of track objects from a CSV
// file of tracked spots, as one undo step.
#include <fmt/format.h>

#include "XCommand.h"
#include "XMeasuringTask.h"
#include "XNameArgument.h"
#include "XSessionResolver.h"

namespace {

// All three fields are text. image and file are required positionals, and an empty name means none
// was given.
struct Options {
    std::string image;
    std::string file;
    std::string name;
};

int RunImportTracks(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    // The image is resolved from its ID or unique name before ImportTracks reads the CSV.
    XMeasuringTask task(ResolveImageSample(db, options.image));
    const std::filesystem::path file(options.file);
    // The file's stem, e.g. "cells-tracks" for cells-tracks.csv, is the fallback handed to
    // XNameArgument::Choose along with --name.
    const XString name = XNameArgument::Choose(options.name, file.stem().string());
    const XMeasuringTask::Result result = task.ImportTracks(file, name);
    fmt::print("{}", XMeasuringTask::DescribeResult(result));
    // Spots that belong to no track are only reported, and only when there are any; they do not
    // make the command fail.
    if (result.itsUntrackedSpots)
        fmt::print("{} spots of the file belong to no track and were left out\n", result.itsUntrackedSpots);
    return 0;
}

const XCommand gImportTracks(
    "import-tracks", "read tracks from a CSV file of spots and measure them into a new session (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        // Shared so the fields add_option binds by reference stay alive for RunImportTracks.
        auto options = std::make_shared<Options>();
        command.add_option("image", options->image, "the image sample's ID or unique name")
            ->required()
            ->type_name("IMAGE_SAMPLE");
        command.add_option("file", options->file,
                           "CSV with a header line: a track ID column (track_id, track, particle), a time column "
                           "(frame or t counted from 0, or timepoint counted from 1) and x, y, z in voxels "
                           "(x or position_x ...; z may be left out)")
            ->required()
            ->type_name("FILE.csv");
        command.add_option("--name", options->name, "the new session's name (default: the file's name)")
            ->type_name("NAME");
        command.footer("\nExample:\n  legacy-measurements import-tracks cells.tif cells-tracks.csv --name \"Spot tracks\"\n"
                       "with cells-tracks.csv beginning\n  track_id,timepoint,x,y,z\n  1,1,12.5,40.2,3.0\n"
                       "  1,2,13.1,41.0,3.2");
        return [options](XCommandContext& context) { return RunImportTracks(*options, context); };
    });

}  // namespace
