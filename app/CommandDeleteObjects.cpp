// delete-objects: deletes objects of a session, by index, as one undo step.
#include <fmt/format.h>

#include "XCommand.h"
#include "XMeasurementSessionsProtocol.h"
#include "XModuleServices.h"
#include "XSessionEditingProtocol.h"
#include "XRowList.h"
#include "XSessionResolver.h"

namespace {

struct Options {
    std::string session;
    // Required by the CLI; there is no default to "all".
    std::string rows;
};

// The object count bounds ParseRowList, and the parsed rows go straight to DeleteObjects. The
// printed number is the size of the parsed list, and the total printed is the count from before
// the deletion.
int RunDeleteObjects(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    UInt32 session = ResolveSession(db, options.session);
    size_t count = XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions").GetObjectCount(session);
    // The count is narrowed to UInt32 to match ParseRowList's bound.
    std::vector<UInt32> rows = ParseRowList(options.rows, static_cast<UInt32>(count));
    XModuleServices::Get<XSessionEditingProtocol>("the session operations").DeleteObjects(session, rows);
    fmt::print("Deleted {} of {} objects of session {} \"{}\"\n", rows.size(), count, session,
               db.GetSampleName(session).ToUTF8());
    return 0;
}

const XCommand gDeleteObjects("delete-objects", "delete objects of a session by their index (one undo step)",
                              [](CLI::App& command) -> XCommandRun {
                                  auto options = std::make_shared<Options>();
                                  command.add_option("session", options->session, "the session's ID or unique name")
                                      ->required()
                                      ->type_name("SESSION");
                                  command.add_option("--rows", options->rows,
                                                     "the objects' indices in the session, e.g. 0,3,5-9")
                                      ->required()
                                      ->type_name("LIST");
                                  return [options](XCommandContext& context) {
                                      return RunDeleteObjects(*options, context);
                                  };
                              });

}  // namespace
