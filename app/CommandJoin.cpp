// join: joins objects of a session into one new object, as one undo step.
#include <fmt/format.h>
#include <set>

#include "XCommand.h"
#include "XMeasurementSessionsProtocol.h"
#include "XModuleServices.h"
#include "XSessionEditingProtocol.h"
#include "XRowList.h"
#include "XScopedImageView.h"
#include "XSessionResolver.h"

namespace {

struct Options {
    std::string session;
    std::string rows;
};

// The rows, each an index of the session, none twice.
std::vector<UInt32> CheckedRows(const std::string& text, size_t count) {
    // ParseRowList is given the object count as its limit. The loop below also refuses any row of
    // count or more, e.g. 7 when there are 5 objects, and the second copy of a repeated row, e.g.
    // "0,2,2".
    std::vector<UInt32> rows = ParseRowList(text, UInt32(count));
    std::set<UInt32> seen;
    for (UInt32 row : rows) {
        if (row >= count)
            throw XException(kErrBadArgument,
                             XString(fmt::format("row {} is beyond the session's {} objects", row, count)));
        if (!seen.insert(row).second)
            throw XException(kErrBadArgument, XString(fmt::format("row {} is listed twice", row)));
    }
    return rows;
}

int RunJoin(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    const UInt32 session = ResolveSession(db, options.session);
    const XMeasurementSessionsProtocol& sessions = XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions");
    // The count is taken before the join, so rows are checked against the session as it stands.
    const std::vector<UInt32> rows = CheckedRows(options.rows, sessions.GetObjectCount(session));
    // The join runs against an image view of the session, which XScopedImageView holds for the
    // length of RunJoin.
    XScopedImageView view(db, session);
    // JoinObjects decides whether the rows can be joined at all, including the need for two or
    // more objects. A false result becomes the error below.
    if (!XModuleServices::Get<XSessionEditingProtocol>("the session operations").JoinObjects(view.GetView(), session, rows))
        throw XException(kErrBadArgument,
                         "these objects cannot be joined: it takes two or more objects of one kind (regions, "
                         "polylines, or tracks that share no timepoint)");

    // The joined object is read as the session's last row, counted after the join. This relies on
    // the join appending its new object at the end.
    const size_t row = sessions.GetObjectCount(session) - 1;
    const XMeasurementSessionsProtocol::ObjectInfo object = sessions.GetObject(session, row);
    fmt::print("Joined {} objects of session {} \"{}\" into object {} \"{}\" (row {})\n", rows.size(), session,
               sessions.GetSessionName(session).ToUTF8(), object.itsID, object.itsName.ToUTF8(), row);
    return 0;
}

const XCommand gJoin("join", "join objects of a session into one new object (one undo step)",
                     [](CLI::App& command) -> XCommandRun {
                         // Shared so the bound fields stay alive until RunJoin.
                         auto options = std::make_shared<Options>();
                         command.add_option("session", options->session, "the session's ID or unique name")
                             ->required()
                             ->type_name("SESSION");
                         command.add_option("--rows", options->rows,
                                            "the objects' indices in the session, e.g. 0,2,5-7 (at least two)")
                             ->required()
                             ->type_name("LIST");
                         command.footer("\nExample:\n  legacy-measurements join Nuclei --rows 0,2");
                         return [options](XCommandContext& context) { return RunJoin(*options, context); };
                     });

}  // namespace
