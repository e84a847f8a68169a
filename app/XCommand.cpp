/*
 * Keeps the list that each command's static XCommand adds itself to, and hands it out sorted by
 * name. It also holds the helpers commands share: locale-independent number parsing and opening
 * the library.
 */
#include "XCommand.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>

#include "XAsciiText.h"
#include "XException.h"

namespace {
// Made on first use: commands register from the static objects of their files.
std::vector<XCommand::Entry>& Registered() {
    // A function-local static is built on first call. Registrations from other files' static
    // objects therefore never meet an unconstructed vector, whatever their initialisation order.
    static std::vector<XCommand::Entry> ourCommands;
    return ourCommands;
}
}  // namespace

XCommand::XCommand(std::string name, std::string help, XCommandSetup setup) {
    Registered().push_back({std::move(name), std::move(help), std::move(setup)});
}

std::vector<XCommand::Entry> XCommand::GetCommands() {
    // Sorts a copy, so the registry keeps its registration order.
    std::vector<Entry> commands = Registered();
    std::sort(commands.begin(), commands.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return commands;
}

double XCommand::ParseNumber(const std::string& text, const char* option) {
    // XAsciiText parsing answers nothing for text that is not a number. That turns into the
    // exception below.
    if (std::optional<double> value = XAsciiText::ParseDouble(text)) return *value;
    throw XException(kErrBadArgument,
                     XString::FromUTF8(fmt::format("{} \"{}\" is not a number (decimals take a point: 0.5)",
                                                   option, text)));
}

// Every command opens the same default library at the path from --library.
XSampleDB& XCommandContext::OpenLibrary(XOpenMode mode) const { return XSampleDB::OpenDefault(libraryPath, mode); }
