// export: writes one of a session's tables to a file as the view exports it:
// a line break, then the header line and the rows, tab- or comma-delimited.
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string_view>

#include "XCommand.h"
#include "XException.h"
#include "XFileWriting.h"
#include "XRowList.h"
#include "XSessionResolver.h"
#include "XTableView.h"

namespace {

// Filled by the option bindings below. The fields view, headings and encoding start at the
// defaults the help shows through capture_default_str. The fields session, format and output are
// required, so they are always set before RunExport runs.
struct Options {
    std::string session;
    std::string format;
    std::string output;
    std::string view = "objects";
    std::string rows;
    std::string headings = "shown";
    std::string encoding = "utf-8";
};

int RunExport(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    XTableView view(ResolveSession(db, options.session), XTableView::ParseView(options.view));
    // An empty --rows keeps every row. Otherwise the list is parsed against the view's index
    // limit, so in the summary view the indices address statistics 0-6 rather than objects.
    if (!options.rows.empty()) view.SelectRows(ParseRowList(options.rows, view.GetIndexLimit()));
    // Any headings value other than "keys" leaves the shown headings in place. The check admits
    // only the view's own heading names.
    view.SetKeyHeadings(options.headings == "keys");
    // The table after an empty line, written without copying it whole again.
    const XString text = view.Export(options.format == "csv");
    // With windows-1252, the table's own 8-bit bytes are written unchanged. Any other encoding,
    // which the check narrows to utf-8, converts the text first.
    if (options.encoding == "windows-1252")
        WriteFileAtomically(options.output, "\r\n", std::string_view(text.data(), text.size()));
    else
        WriteFileAtomically(options.output, "\r\n", text.ToUTF8());
    // The count is of the rows the view actually output after any --rows selection, not of the
    // session's objects.
    fmt::print("Exported {} rows of the {} table to {}\n", view.GetOutputRows().size(),
               XTableView::GetViewName(view.GetView()), options.output);
    return 0;
}

const XCommand gExport("export", "write a session's table to a tab- or comma-delimited file",
                       [](CLI::App& command) -> XCommandRun {
                           // The options live behind a shared pointer because add_option binds
                           // each field by reference. The run closure keeps the same Options alive
                           // after this factory returns, so the parsed values are still there when
                           // RunExport reads them.
                           auto options = std::make_shared<Options>();
                           command.add_option("session", options->session, "the session's ID or unique name")
                               ->required()
                               ->type_name("SESSION");
                           command.add_option("--format", options->format, "tab- or comma-delimited")
                               ->required()
                               ->check(CLI::IsMember({"tsv", "csv"}));
                           command.add_option("--output", options->output, "the file to write")
                               ->required()
                               ->type_name("FILE");
                           // The accepted names come from the view itself, so a new view becomes
                           // selectable here without changing this list.
                           command.add_option("--view", options->view, "which table")
                               ->check(CLI::IsMember(XTableView::GetViewNames()))
                               ->capture_default_str();
                           command.add_option("--rows", options->rows,
                                              "only these objects, by index in the session (summary: statistics "
                                              "0-6), e.g. 0,3,5-9")
                               ->type_name("LIST");
                           command.add_option("--encoding", options->encoding,
                                              "utf-8, or windows-1252 for the table's own 8-bit bytes")
                               ->check(CLI::IsMember({"utf-8", "windows-1252"}))
                               ->capture_default_str();
                           command.add_option("--headings", options->headings,
                                              "head the columns with the headings shown, or with their measurement "
                                              "keys, unique in a table: \"Surface Area (Cal.)\", \"Mean [DAPI]\"")
                               ->check(CLI::IsMember(XTableView::GetHeadingsNames()))
                               ->capture_default_str();
                           return [options](XCommandContext& context) { return RunExport(*options, context); };
                       });

}  // namespace
