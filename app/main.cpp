// legacy-measurements: the command line of Legacy Measurements.
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "XCommand.h"
#include "XException.h"
#include "XHostApplication.h"
#include "XProgress.h"

namespace {

constexpr const char* kDescription =
    "Legacy Measurements measures the objects found in 3D and 4D microscopy images, keeps them\n"
    "in measurement sessions in a sample library and shows, combines and exports them.";

// Set as the help footer below. It opens with a newline to stand apart from the option list, and
// the library order it states matches DefaultLibrary and the --library option.
constexpr const char* kExamples =
    "\nThe library is --library FILE, else $LEGACY_MEASUREMENTS_LIBRARY, else measurements.lmlib\n"
    "in the current folder. Every command that changes the library is one undo step.\n"
    "\nExamples:\n"
    "  legacy-measurements demo --out /tmp/lm-demo\n"
    "  legacy-measurements --library /tmp/lm-demo/measurements.lmlib samples\n"
    "  LEGACY_MEASUREMENTS_LIBRARY=/tmp/lm-demo/measurements.lmlib legacy-measurements undo\n"
    "  legacy-measurements <command> --help\n"
    "\nExit status: 0 success, 1 failure (the message says why), 2 a wrong command line.\n";

// If LEGACY_MEASUREMENTS_LIBRARY is unset or empty, the result is measurements.lmlib, a relative
// path and so taken in the current folder; --library overrides either.
std::string DefaultLibrary() {
    const char* fromEnvironment = std::getenv("LEGACY_MEASUREMENTS_LIBRARY");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return "measurements.lmlib";
}

void Report(const std::string& text) { std::fprintf(stderr, "legacy-measurements: %s\n", text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    // The user's locale, as the desktop program takes it: nothing read or
    // written may depend on it (numbers always take a decimal point).
    std::setlocale(LC_ALL, "");
    XProgress::InstallInterruptHandler();

    CLI::App app(kDescription, "legacy-measurements");
    // Filled before parsing so that --help shows the default in effect; parsing overwrites it only
    // when --library is given.
    std::string library = DefaultLibrary();
    app.add_option("--library", library, "the sample library file")->type_name("FILE")->capture_default_str();
    app.require_subcommand(1);
    app.fallthrough();  // --library may also follow the command

    // Each command's setup registers its options and returns the function that runs it. That
    // function is kept beside its subcommand so the parsed one can be found after parsing.
    std::vector<std::pair<CLI::App*, XCommandRun>> commands;
    for (const XCommand::Entry& entry : XCommand::GetCommands()) {
        CLI::App* command = app.add_subcommand(entry.name, entry.help);
        commands.emplace_back(command, entry.setup(*command));
    }
    app.footer(kExamples);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as a ParseError with exit code 0; app.exit prints the help and
        // returns that code.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        // One line, as every failure: what is wrong, and where to read more.
        Report(fmt::format("{} (see legacy-measurements --help)", e.what()));
        return 2;
    }

    try {
        // The host is started only after the command line is accepted, so --help and command-line
        // errors never start it.
        XHostApplication host;
        host.Start();
        XCommandContext context{library, host};
        for (auto& [command, run] : commands)
            if (command->parsed()) {
                int status = run(context);
                host.Stop();
                return status;
            }
        // If no subcommand reports being parsed, it is treated as a wrong command line.
        return 2;
    } catch (const XException& e) {
        Report(e.GetText().ToUTF8());
    } catch (const std::exception& e) {
        Report(e.what());
    }
    return 1;
}
