// table: prints one of a session's tables (measured objects, track or
// summary) as aligned text, tab- or comma-delimited text, or JSON.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "XCommand.h"
#include "XRowList.h"
#include "XSessionResolver.h"
#include "XTableView.h"

namespace {

// The defaults are the objects view, headings as shown and aligned text. The CLI checks limit
// view, headings and format to their known names.
struct Options {
    std::string session;
    std::string view = "objects";
    std::string sort;
    bool descending = false;
    std::string rows;
    std::string headings = "shown";
    std::string format = "text";
};

// The terminal's width when printing to one, else $COLUMNS, else 80.
size_t TerminalWidth() {
    // Zeroed so that ws_col reads 0 unless ioctl fills it in.
    winsize size{};
    // Asks the terminal only when stdout is one. A reported width of 0 is treated as unknown and
    // falls through.
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        // A non-numeric or non-positive $COLUMNS yields a value of at most 0 and is ignored,
        // leaving 80.
        long value = std::strtol(columns, nullptr, 10);
        if (value > 0) return static_cast<size_t>(value);
    }
    return 80;
}

int RunTable(const Options& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    // Sorting happens before row selection, and key headings are set last, before any output is
    // built.
    XTableView view(ResolveSession(db, options.session), XTableView::ParseView(options.view));
    if (!options.sort.empty()) view.Sort(options.sort, options.descending);
    // Indices are checked against the view's limit. For the summary view these are the statistic
    // rows.
    if (!options.rows.empty()) view.SelectRows(ParseRowList(options.rows, view.GetIndexLimit()));
    // Only "keys" switches to measurement keys. Every other accepted value keeps the shown
    // headings.
    view.SetKeyHeadings(options.headings == "keys");

    // JSON is pretty-printed with an indent of two spaces.
    if (options.format == "json")
        fmt::print("{}\n", view.ToJSON().dump(2));
    else if (options.format == "text")
        fmt::print("{}", view.ToText(TerminalWidth()));
    else {
        // Written as it is: a large table is not copied once more into a formatting buffer.
        const std::string text = view.Export(options.format == "csv").ToUTF8();
        // A short write is reported as a system error carrying errno.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
            throw fmt::system_error(errno, "cannot write to file");  // as fmt::print reports it
    }
    return 0;
}

const XCommand gTable("table", "print a session's objects, tracks or summary statistics",
                      [](CLI::App& command) -> XCommandRun {
                          auto options = std::make_shared<Options>();
                          command.add_option("session", options->session, "the session's ID or unique name")
                              ->required()
                              ->type_name("SESSION");
                          command.add_option("--view", options->view, "which table")
                              ->check(CLI::IsMember(XTableView::GetViewNames()))
                              ->capture_default_str();
                          command.add_option("--sort", options->sort, "sort by the column with this heading")
                              ->type_name("HEADING");
                          command.add_flag("--descending", options->descending, "sort largest first");
                          command.add_option("--rows", options->rows,
                                             "only these objects, by index in the session (summary: statistics 0-6), "
                                             "e.g. 0,3,5-9")
                              ->type_name("LIST");
                          command.add_option("--format", options->format, "output format")
                              ->check(CLI::IsMember({"text", "tsv", "csv", "json"}))
                              ->capture_default_str();
                          command.add_option("--headings", options->headings,
                                             "head the columns (text, tsv, csv) with the headings shown, or with "
                                             "their measurement keys, unique in a table: \"Surface Area (Cal.)\", "
                                             "\"Mean [DAPI]\"")
                              ->check(CLI::IsMember(XTableView::GetHeadingsNames()))
                              ->capture_default_str();
                          return [options](XCommandContext& context) { return RunTable(*options, context); };
                      });

}  // namespace
