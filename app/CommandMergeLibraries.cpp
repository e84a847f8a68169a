// merge-libraries: copies the samples of other libraries into one library
// (made when absent), as one undo step; optionally joins the sessions that
// separate jobs measured from timepoint ranges of one image.
#include <fmt/format.h>
#include <system_error>

#include "XCommand.h"
#include "XException.h"
#include "XLibraryMerger.h"

namespace {

struct Options {
    std::string output;
    std::vector<std::string> inputs;
    // Set by the --join-sessions flag. When false, every input's samples and sessions are kept
    // apart.
    bool joinSessions = false;
};

// Removes a library file that this command made, with its journal files.
void RemoveMadeLibrary(const std::filesystem::path& path) {
    // Errors are collected and ignored, so a suffix file that was never made does not stop the
    // others from being removed.
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path.string() + suffix, ignored);
}

int RunMergeLibraries(const Options& options) {
    const std::filesystem::path output(options.output);
    std::error_code ec;
    // Whether the output existed decides two things. Only then can an input be the same file, and
    // only when it did not exist is the output removed after a failed merge.
    const bool existed = std::filesystem::exists(output, ec);

    // Every input is checked before the output is opened, so a refused input
    // leaves the output exactly as it was.
    XLibraryMerger merger(options.joinSessions);
    for (const std::string& input : options.inputs) {
        // equivalent is asked only when the output exists, and it is given the error code, so a
        // missing file does not throw. This refuses an input that names the output, even by
        // another path.
        if (existed && std::filesystem::equivalent(input, output, ec))
            throw XException(kErrBadArgument,
                             XString::FromUTF8(fmt::format("{} is the output; a library is not merged into itself", input)));
        merger.AddInput(input);
    }

    XLibraryMerger::Result result;
    try {
        // OpenDefault opens the output, which is made when absent, and the merge runs into it.
        result = merger.MergeInto(XSampleDB::OpenDefault(output));
    } catch (...) {
        // The default library is closed before its files are removed, and the exception is
        // rethrown unchanged after cleanup. An output that existed before is left in place.
        XSampleDB::CloseDefault();
        if (!existed) RemoveMadeLibrary(output);
        throw;
    }
    // Each count is printed singular or plural: one input prints "library", two print "libraries".
    fmt::print("Merged {} librar{} into {}: {} sample{} at the top, {} session{}", options.inputs.size(),
               options.inputs.size() == 1 ? "y" : "ies", output.string(), result.itsImageSamples,
               result.itsImageSamples == 1 ? "" : "s", result.itsSessions, result.itsSessions == 1 ? "" : "s");
    if (options.joinSessions)
        fmt::print(" ({} joined from parts)", result.itsJoinedSessions);
    fmt::print(", {} samples in all\n", result.itsSamples);
    return 0;
}

const XCommand gMergeLibraries(
    "merge-libraries",
    "copy the samples and sessions of libraries into one library, made when absent (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        // Shared so the bound fields stay alive until RunMergeLibraries.
        auto options = std::make_shared<Options>();
        command.add_option("output", options->output, "the library to merge into (made when absent)")
            ->required()
            ->type_name("OUTPUT");
        command.add_option("inputs", options->inputs, "the libraries to copy from, in order")
            ->required()
            ->type_name("INPUT...");
        command.add_flag("--join-sessions", options->joinSessions,
                         "image samples of one image file become one, and their sessions of one name one session "
                         "(objects in timepoint order, IDs renumbered): the parts that measure --timepoints "
                         "ranges give the session one job would have made");
        command.footer(
            "\nEvery image sample of the inputs is copied with its calibration, its sessions, its charts and their "
            "preferences;\nsamples get new IDs, names, values and object IDs stay. An input that is not a library, "
            "is newer than\nthis program or is damaged is refused by name, and the output is then as it was.\n"
            "\nExamples:\n  legacy-measurements merge-libraries all.lmlib plate1.lmlib plate2.lmlib\n"
            "  legacy-measurements merge-libraries --join-sessions movie.lmlib t1-10.lmlib t11-20.lmlib");
        // This command ignores the context and opens its own output instead of the library the
        // context would open.
        return [options](XCommandContext&) { return RunMergeLibraries(*options); };
    });

}  // namespace
