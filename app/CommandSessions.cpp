// sessions: lists the measurement sessions of an image sample, or of the
// whole library, with their object counts.
#include <fmt/format.h>

#include "XCommand.h"
#include "XMeasurementSessionsProtocol.h"
#include "XModuleServices.h"
#include "XSessionResolver.h"

namespace {

struct Options {
    std::string image;
};

// Keeps samples that are attached to the tree and whose version is a measurement-session class.
// Detached sessions are left out of the library-wide list.
std::vector<UInt32> AllSessions(XSampleDB& db) {
    std::vector<UInt32> sessions;
    for (UInt32 id : db.GetAllSamples())
        if (db.IsAttached(id) && db.GetSampleVersion(id).IsA(XMeasurementSessionsProtocol::kSessionVersion)) sessions.push_back(id);
    return sessions;
}

int RunSessions(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    const XMeasurementSessionsProtocol& provider = XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions");
    // An empty positional argument means every session of the library. Otherwise the image
    // argument is resolved to an image sample, and the provider lists that sample's sessions.
    const std::vector<UInt32> sessions =
        options.image.empty() ? AllSessions(db) : provider.GetSessionIDs(ResolveImageSample(db, options.image));
    if (sessions.empty()) {
        fmt::print("No measurement sessions.\n");
        return 0;
    }
    fmt::print("{:>8}  {:>8}  {:>8}  {}\n", "ID", "Image", "Objects", "Name");
    for (UInt32 id : sessions) {
        // Count and name are looked up with the open library passed along. The image column is the
        // session's image sample ID.
        fmt::print("{:>8}  {:>8}  {:>8}  {}\n", id, provider.GetImageOf(id), provider.GetObjectCount(id, &db),
                   provider.GetSessionName(id, &db).ToUTF8());
    }
    return 0;
}

const XCommand gSessions("sessions", "list measurement sessions (ID, image sample, object count, name)",
                         [](CLI::App& command) -> XCommandRun {
                             auto options = std::make_shared<Options>();
                             // Positional but not required, so it stays empty when omitted, which
                             // selects the library-wide listing.
                             command.add_option("image", options->image,
                                                "only the sessions of this image sample (ID or unique name); "
                                                "default: every session of the library")
                                 ->type_name("IMAGE_SAMPLE");
                             command.footer("\nExample:\n  legacy-measurements sessions cells.tif");
                             return [options](XCommandContext& context) { return RunSessions(*options, context); };
                         });

}  // namespace
