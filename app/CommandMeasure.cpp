// measure: makes a measurement session from a label image of an image
// sample (one region object per label and timepoint), as one undo step.
#include <fmt/format.h>

#include "XCommand.h"
#include "XMeasuringOptions.h"
#include "XMeasurementStrategyRegistryProtocol.h"
#include "XMeasuringTask.h"
#include "XNameArgument.h"
#include "XSessionResolver.h"

namespace {

// As in find-objects, strategies and timepoints stay text until RunMeasure parses them, and an
// empty text means no choice was made.
struct Options {
    std::string image;
    std::string labels;
    std::string name;
    std::string strategies;
    std::string timepoints;
    XMeasuringOptions measuring;
};

int RunMeasure(const Options& options, XCommandContext& context) {
    // The measuring options take effect before the library is opened and before any measuring.
    options.measuring.Apply();
    XSampleDB& db = context.OpenLibrary();
    XMeasuringTask task(ResolveImageSample(db, options.image));
    if (!options.strategies.empty())
        task.SetStrategyChoice(
            XStrategyChoice::Parse(options.strategies, XMeasuringTask::GetRegistry().ListStrategies()));
    // An empty --strategies or --timepoints leaves the task's defaults. Otherwise each is parsed
    // before measuring: the strategies against the registry's list, the timepoints by the task.
    if (!options.timepoints.empty()) task.SetTimepoints(task.ParseTimepoints(options.timepoints));
    const std::filesystem::path labels(options.labels);
    // The label file's stem, e.g. "cells-labels" for cells-labels.tif, is the fallback handed to
    // XNameArgument::Choose along with --name.
    const XString name = XNameArgument::Choose(options.name, labels.stem().string());
    fmt::print("{}", XMeasuringTask::DescribeResult(task.MeasureLabels(labels, name)));
    return 0;
}

const XCommand gMeasure(
    "measure", "measure the objects of a label image into a new session (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        // Shared so the fields bound by reference, including the measuring options, stay alive
        // until RunMeasure.
        auto options = std::make_shared<Options>();
        command.add_option("image", options->image, "the image sample's ID or unique name")
            ->required()
            ->type_name("IMAGE_SAMPLE");
        command.add_option("--labels", options->labels,
                           "a TIFF label image of the sample's size and timepoints; each non-zero value at a "
                           "timepoint is one object")
            ->required()
            ->type_name("FILE");
        command.add_option("--name", options->name, "the new session's name (default: the label file's name)")
            ->type_name("NAME");
        command.add_option("--strategies", options->strategies,
                           "measure only with these strategies, by ID or name (default: every one that applies; "
                           "the strategies command lists them)")
            ->type_name("LIST");
        command.add_option("--timepoints", options->timepoints,
                           "find and measure objects only at these timepoints, e.g. 1-10,15 (timepoints count from 1; "
                           "default: every one); merge-libraries --join-sessions joins such parts into one session")
            ->type_name("LIST");
        // Registers the measuring options' own flags on this command; RunMeasure applies them.
        options->measuring.Add(command);
        command.footer("\nExample:\n  legacy-measurements measure cells.tif --labels cells-labels.tif --name Nuclei\n"
                       "  legacy-measurements measure 1 --labels cells-labels.tif --strategies \"4,Surface Area\"");
        return [options](XCommandContext& context) { return RunMeasure(*options, context); };
    });

}  // namespace
