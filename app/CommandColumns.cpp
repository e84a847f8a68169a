// columns: shows which columns of a session's tables are hidden, and hides
// or shows them (the choices the view's "Columns..." dialog stores).
#include <algorithm>
#include <fmt/format.h>

#include "XCommand.h"
#include "XException.h"
#include "XModuleServices.h"
#include "XSamplePrefsSaver.h"
#include "XSessionTablesProtocol.h"
#include "XSessionResolver.h"
#include "XUndoSample.h"

namespace {

// Both --hide and --show may be given several times, one column name each.
struct Options {
    std::string session;
    std::vector<std::string> hide;
    std::vector<std::string> show;
};

const XSessionTablesProtocol& Tables() { return XModuleServices::Get<XSessionTablesProtocol>("the session tables"); }

// Matches the UTF-8 name exactly against the display names. On a miss it throws with every known
// column listed, so the caller only ever gets back a name that exists.
XString Checked(const std::string& name, const std::vector<XString>& known) {
    XString text = XString::FromUTF8(name);
    if (std::find(known.begin(), known.end(), text) != known.end()) return text;
    std::vector<std::string> list;
    for (const XString& k : known) list.push_back(k.ToUTF8());
    throw XException(kErrBadArgument,
                     XString(fmt::format("the session has no column \"{}\" (its columns: {})", name,
                                         fmt::join(list, ", "))));
}

// Hidden columns are stored as 0 and shown ones as 1. A name in --show that also appears in --hide
// throws before anything is written; a name repeated within one option is not rejected and simply
// writes the same state. All changes go into one undo step, and the listing is printed whether or
// not anything changed.
int RunColumns(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    UInt32 session = ResolveSession(db, options.session);
    std::vector<XString> names = Tables().GetColumnDisplayNames(session);
    const XString section = Tables().GetHideShowColumnsSection();

    // The hides are added first, so the loop over --show can find a clash with any of them.
    std::vector<std::pair<XString, UInt8>> wanted;
    for (const std::string& name : options.hide) wanted.emplace_back(Checked(name, names), 0);
    for (const std::string& name : options.show) {
        XString text = Checked(name, names);
        for (const auto& [hidden, state] : wanted)
            if (hidden == text)
                throw XException(kErrBadArgument, XString(fmt::format("\"{}\" is both hidden and shown", name)));
        wanted.emplace_back(text, 1);
    }

    // With neither option given, no undo step is opened and the command only lists the columns.
    if (!wanted.empty()) {
        XUndoSample undo("Hide/Show Columns");
        XSamplePrefsSaver prefs(session);
        for (const auto& [name, state] : wanted)
            if (prefs.Read8Defaulted(section, name, 1) != state) prefs.Write8(section, name, state);
        // Commit is reached only if every write succeeded; a throw leaves the step uncommitted.
        undo.Commit();
    }

    // A separate saver reads the states after the changes block has closed.
    XSamplePrefsSaver prefs(session);
    fmt::print("Columns of session {} \"{}\":\n", session, db.GetSampleName(session).ToUTF8());
    for (const XString& name : names)
        fmt::print("  {:<7} {}\n", prefs.Read8Defaulted(section, name, 1) == 0 ? "hidden" : "shown", name.ToUTF8());
    return 0;
}

const XCommand gColumns("columns", "list a session's columns; hide or show them in its tables",
                        [](CLI::App& command) -> XCommandRun {
                            auto options = std::make_shared<Options>();
                            command.add_option("session", options->session, "the session's ID or unique name")
                                ->required()
                                ->type_name("SESSION");
                            command.add_option("--hide", options->hide, "hide the column(s) with this heading")
                                ->type_name("NAME");
                            command.add_option("--show", options->show, "show the column(s) with this heading")
                                ->type_name("NAME");
                            return [options](XCommandContext& context) { return RunColumns(*options, context); };
                        });

}  // namespace
