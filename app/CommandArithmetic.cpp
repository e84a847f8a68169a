// arithmetic: derives new sessions from two sessions of one image sample
// (merge, colocalise, internalise, subtract), as one undo step.
#include <fmt/format.h>
#include <map>

#include "XCommand.h"
#include "XMeasurementSessionsProtocol.h"
#include "XModuleServices.h"
#include "XParallel.h"
#include "XSessionEditingProtocol.h"
#include "XScopedImageView.h"
#include "XSessionResolver.h"

namespace {

// The operations by their index in the operator list; both spellings are accepted.
const std::map<std::string, UInt32> kOperations = {
    {"merge", 0},       {"colocalise", 1}, {"colocalize", 1}, {"internalise", 2},
    {"internalize", 2}, {"subtract", 3},
};

// Parsed command-line values; threads stays 0 unless --threads is given, and 0 leaves the thread
// count untouched.
struct Options {
    std::string operation;
    std::string one;
    std::string two;
    UInt32 threads = 0;
};

// Resolves both sessions, checks that they share an image sample, performs the operation through
// the session-editing service and prints a table of the new sessions with their object counts and
// names. It returns 0; errors leave as exceptions.
int RunArithmetic(const Options& options, XCommandContext& context) {
    if (options.threads) XParallel::SetThreadCount(options.threads);
    XSampleDB& db = context.OpenLibrary();
    const UInt32 one = ResolveSession(db, options.one), two = ResolveSession(db, options.two);
    // The view is opened on session one's image sample, which the check below compares with
    // session two's.
    XScopedImageView view(db, one);
    if (XScopedImageView::FindImageSample(db, two) != view.GetImageSampleID())
        throw XException(kErrBadArgument, XString(fmt::format("sessions {} and {} belong to different image samples",
                                                               one, two)));

    // at() cannot miss, because the parser admits only keys of kOperations; "colocalize", for
    // example, maps to index 1 just as "colocalise" does.
    const XSessionEditingProtocol::ArithmeticResult made =
        XModuleServices::Get<XSessionEditingProtocol>("the session operations")
            .PerformArithmetic(view.GetView(), kOperations.at(options.operation), one, two);

    const std::vector<UInt32>& outputs = made.itsOutputSessionIDs;
    const XMeasurementSessionsProtocol& sessions = XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions");
    // The heading uses the plural "sessions" unless exactly one session was made.
    fmt::print("{} made {} new session{} of image sample {} \"{}\":\n", made.itsOperationName.ToUTF8(), outputs.size(),
               outputs.size() == 1 ? "" : "s", view.GetImageSampleID(),
               db.GetSampleName(view.GetImageSampleID()).ToUTF8());
    fmt::print("{:>8}  {:>7}  {}\n", "ID", "Objects", "Name");
    for (UInt32 id : outputs) {
        fmt::print("{:>8}  {:>7}  {}\n", id, sessions.GetObjectCount(id), sessions.GetSessionName(id).ToUTF8());
    }
    return 0;
}

// Registers the command; the setup lambda declares its arguments and returns the runner.
const XCommand gArithmetic(
    "arithmetic", "derive new sessions from two sessions: merge, colocalise, internalise, subtract (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        // Shared so that the option bindings and the returned runner refer to the same Options
        // after setup returns.
        auto options = std::make_shared<Options>();
        std::vector<std::string> names;
        // The names come in the map's alphabetical order, with both spellings included.
        for (const auto& [name, index] : kOperations) names.push_back(name);
        command.add_option("operation", options->operation, "merge, colocalise, internalise or subtract")
            ->required()
            ->check(CLI::IsMember(names))
            ->type_name("OPERATION");
        command.add_option("session-one", options->one, "the first session's ID or unique name")
            ->required()
            ->type_name("SESSION_ONE");
        command.add_option("session-two", options->two, "the second session's ID or unique name")
            ->required()
            ->type_name("SESSION_TWO");
        // An accepted --threads value lies in 1 to 1024, so when given it always replaces the
        // default thread count.
        command.add_option("--threads", options->threads, "threads to test the pairs with (default: every core)")
            ->type_name("N")
            ->check(CLI::Range(1u, 1024u));
        command.footer(
            "\nThe new sessions are stored beside SESSION_ONE, in the image sample's \"Measurement Sessions\"\n"
            "folder; both sessions must belong to the same image sample.\n"
            "\nExample:\n  legacy-measurements arithmetic colocalise Nuclei Spots");
        return [options](XCommandContext& context) { return RunArithmetic(*options, context); };
    });

}  // namespace
