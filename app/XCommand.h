#pragma once
// The subcommands of legacy-measurements. Each command lives in a file of
// its own (app/Command<Name>.cpp) and registers itself there with a static
// XCommand, so adding a command touches no other file:
//
//     static const XCommand gCommand("name", "one-line help", [](CLI::App& command) {
//         auto options = std::make_shared<Options>();
//         command.add_option("--out", options->out, "...");
//         return [options](XCommandContext& context) { ...; return 0; };
//     });
//
// The setup function declares the command's options on its CLI11 app and
// returns the function that runs the command once the command line is parsed
// and the host is up. A command that changes the library does so inside one
// XUndoSample, so that a failure leaves the library as it was and `undo`
// takes the whole command back.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "XSampleDB.h"

class XHostApplication;

struct XCommandContext {
    // The library named by --library (or its default).
    std::filesystem::path libraryPath;
    XHostApplication& host;

    // Opens that library as the default library; by default it must exist.
    XSampleDB& OpenLibrary(XOpenMode mode = XOpenMode::kOpenExisting) const;
};

// Runs a parsed command; answers the program's exit code.
using XCommandRun = std::function<int(XCommandContext&)>;
using XCommandSetup = std::function<XCommandRun(CLI::App& command)>;

class XCommand {
public:
    struct Entry {
        std::string name;
        std::string help;
        XCommandSetup setup;
    };

    XCommand(std::string name, std::string help, XCommandSetup setup);

    // Every registered command, by name.
    static std::vector<Entry> GetCommands();
    // The number an option gave, read the same under every locale (a point
    // for the decimals); XException kErrBadArgument naming the option otherwise.
    static double ParseNumber(const std::string& text, const char* option);
};
