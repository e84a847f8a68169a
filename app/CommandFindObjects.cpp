// find-objects: makes a measurement session from the connected sets of
// voxels of one channel at or above a threshold, as one undo step.
#include <algorithm>
#include <charconv>
#include <fmt/format.h>

#include "XCommand.h"
#include "XException.h"
#include "XImageDataset.h"
#include "XMeasuringOptions.h"
#include "XMeasurementStrategyRegistryProtocol.h"
#include "XMeasuringTask.h"
#include "XSessionResolver.h"

namespace {

// minVoxels defaults to 1, so every object of at least one voxel is kept unless --min-voxels
// raises it. The threshold stays text until XCommand::ParseNumber reads it in RunFindObjects.
struct Options {
    std::string image;
    std::string channel;
    std::string threshold;
    UInt64 minVoxels = 1;
    std::string name;
    std::string strategies;
    std::string timepoints;
    XMeasuringOptions measuring;
};

// A channel by number (from 1) or by name.
UInt32 ResolveChannel(const XImageDataset& dataset, const std::string& text) {
    UInt32 number = 0;
    // Text that is entirely a number is taken as the channel number as it stands. "2" returns 2 at
    // once, while "12abc" parses 12 but leaves characters over and so falls through to the name
    // search. A channel whose name is all digits is therefore reached only by its number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size()) return number;
    std::vector<std::string> names;
    // Names are compared in channel order from 1, so the first channel with a matching name wins.
    // Every name is also collected as "number name" so the error can list, for example, "1 DAPI, 2
    // Spots".
    for (UInt32 c = 1; c <= dataset.GetChannelCount(); ++c) {
        if (dataset.GetChannelName(c) == XString::FromUTF8(text)) return c;
        names.push_back(fmt::format("{} {}", c, dataset.GetChannelName(c).ToUTF8()));
    }
    throw XException(kErrBadArgument, XString::FromUTF8(fmt::format("the image has no channel \"{}\"; its channels: {}",
                                                                    text, fmt::join(names, ", "))));
}

int RunFindObjects(const Options& options, XCommandContext& context) {
    // The measuring options are applied before the library is opened or anything is measured, so
    // they are in force for FindObjects.
    options.measuring.Apply();
    XSampleDB& db = context.OpenLibrary();
    XMeasuringTask task(ResolveImageSample(db, options.image));
    if (!options.strategies.empty())
        task.SetStrategyChoice(
            XStrategyChoice::Parse(options.strategies, XMeasuringTask::GetRegistry().ListStrategies()));
    // Strategy and timepoint choices are set on the task before FindObjects runs. Empty options
    // leave the task's defaults, which the help gives as every strategy that applies and every
    // timepoint.
    if (!options.timepoints.empty()) task.SetTimepoints(task.ParseTimepoints(options.timepoints));
    const UInt32 channel = ResolveChannel(task.GetDataset(), options.channel);
    // A given name is passed through NameFromUTF8. When none is given, or the given one yields an
    // empty name, the session is named after the channel, e.g. "Spots objects" for channel Spots.
    XString name = options.name.empty() ? XString() : XString::NameFromUTF8(options.name);
    if (name.empty()) name = task.GetDataset().GetChannelName(channel) + " objects";
    // The threshold text is parsed only here, after the channel is resolved, so a bad channel is
    // reported before a bad threshold.
    fmt::print("{}", XMeasuringTask::DescribeResult(
                         task.FindObjects(channel, XCommand::ParseNumber(options.threshold, "--threshold"),
                                          options.minVoxels, name)));
    return 0;
}

const XCommand gFindObjects(
    "find-objects",
    "find the objects of one channel by a threshold and measure them into a new session (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        // Shared so the closure keeps alive the Options that add_option bound by reference, until
        // the run.
        auto options = std::make_shared<Options>();
        command.add_option("image", options->image, "the image sample's ID or unique name")
            ->required()
            ->type_name("IMAGE_SAMPLE");
        command.add_option("--channel", options->channel, "the channel to threshold: its number (from 1) or name")
            ->required()
            ->type_name("C");
        command.add_option("--threshold", options->threshold,
                           "voxels of this value or more belong to objects; objects are the 26-connected sets of "
                           "such voxels at each timepoint")
            ->required()
            ->type_name("T");
        command.add_option("--min-voxels", options->minVoxels, "drop objects of fewer voxels")
            ->check(CLI::NonNegativeNumber)  // else "-1" would wrap round to the largest count
            ->type_name("N")
            ->capture_default_str();
        command.add_option("--name", options->name,
                           "the new session's name (default: the channel's name and \" objects\")")
            ->type_name("NAME");
        command.add_option("--strategies", options->strategies,
                           "measure only with these strategies, by ID or name (default: every one that applies; "
                           "the strategies command lists them)")
            ->type_name("LIST");
        command.add_option("--timepoints", options->timepoints,
                           "find and measure objects only at these timepoints, e.g. 1-10,15 (timepoints count from 1; "
                           "default: every one); merge-libraries --join-sessions joins such parts into one session")
            ->type_name("LIST");
        // Adds the shared measuring options to this command; RunFindObjects applies them.
        options->measuring.Add(command);
        command.footer("\nExample:\n  legacy-measurements find-objects cells.tif --channel Spots --threshold 300 "
                       "--min-voxels 5 --name Spots");
        return [options](XCommandContext& context) { return RunFindObjects(*options, context); };
    });

}  // namespace
