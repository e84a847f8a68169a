// import-lines: makes a measurement session of polyline objects from an SWC
// file of traced trees or a JSON file of line graphs, as one undo step.
#include <fmt/format.h>

#include "XCommand.h"
#include "XMeasuringTask.h"
#include "XSessionResolver.h"

namespace {

struct Options {
    std::string image;
    std::string file;
    std::string name;
    std::string units;
    // timepoint defaults to 1 and is checked to be positive, so timepoints count from 1 here as
    // they do elsewhere.
    UInt32 timepoint = 1;
};

int RunImportLines(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    // The image sample is resolved from its ID or unique name before ImportLines opens the file.
    XMeasuringTask task(ResolveImageSample(db, options.image));
    const std::filesystem::path file(options.file);
    // Without --name, the file's stem names the session, e.g. "neuron" for neuron.swc.
    const XString name = XString::FromUTF8(options.name.empty() ? file.stem().string() : options.name);
    // No --units leaves the choice to the file's format. "um" selects micrometres, and any other
    // value, which the check limits to "voxels", selects voxels.
    const XMeasuringTask::LineUnits units = options.units.empty()   ? XMeasuringTask::LineUnits::kFormatDefault
                                            : options.units == "um" ? XMeasuringTask::LineUnits::kMicrometres
                                                                    : XMeasuringTask::LineUnits::kVoxels;
    // The timepoint is handed to ImportLines for every line; per the help, a JSON entry's own
    // "timepoint" takes precedence over it.
    const XMeasuringTask::Result result = task.ImportLines(file, name, units, options.timepoint);
    fmt::print("{}", XMeasuringTask::DescribeResult(result));
    return 0;
}

const XCommand gImportLines(
    "import-lines",
    "read traced lines from an SWC or JSON file and measure them into a new session of polylines (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        // Shared so the fields bound by reference stay alive until the run closure calls
        // RunImportLines.
        auto options = std::make_shared<Options>();
        command.add_option("image", options->image, "the image sample's ID or unique name")
            ->required()
            ->type_name("IMAGE_SAMPLE");
        command.add_option("file", options->file,
                           "an SWC file (.swc: one node per line, \"id type x y z radius parent\"; each tree is one "
                           "line) or a JSON file (.json: {\"lines\": [{\"name\": ..., \"nodes\": [[x, y, z], ...], "
                           "\"segments\": [[i, j], ...], \"timepoint\": T}, ...]})")
            ->required()
            ->type_name("FILE");
        command.add_option("--name", options->name, "the new session's name (default: the file's name)")
            ->type_name("NAME");
        // This option has a check but no capture_default_str, so an absent --units stays empty.
        // RunImportLines reads that empty value as the format's own default.
        command.add_option("--units", options->units,
                           "the unit of the file's positions: um (micrometres, through the image's calibration; the "
                           "default for SWC) or voxels (the default for JSON)")
            ->check(CLI::IsMember({"voxels", "um"}))
            ->type_name("voxels|um");
        command.add_option("--timepoint", options->timepoint,
                           "the lines' timepoint, from 1 (a JSON entry's own \"timepoint\" comes first)")
            ->check(CLI::PositiveNumber)
            ->type_name("T")
            ->capture_default_str();
        command.footer("\nExamples:\n  legacy-measurements import-lines cells.tif neuron.swc --name \"Traced lines\"\n"
                       "  legacy-measurements import-lines cells.tif graphs.json --units um --timepoint 2");
        return [options](XCommandContext& context) { return RunImportLines(*options, context); };
    });

}  // namespace
