#include "XCommand.h"

#include <algorithm>

namespace {
// Made on first use: commands register from the static objects of their files.
std::vector<XCommand::Entry>& Registered() {
    static std::vector<XCommand::Entry> ourCommands;
    return ourCommands;
}
}  // namespace

XCommand::XCommand(std::string name, std::string help, XCommandSetup setup) {
    Registered().push_back({std::move(name), std::move(help), std::move(setup)});
}

std::vector<XCommand::Entry> XCommand::GetCommands() {
    std::vector<Entry> commands = Registered();
    std::sort(commands.begin(), commands.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return commands;
}

XSampleDB& XCommandContext::OpenLibrary(XOpenMode mode) const { return XSampleDB::OpenDefault(libraryPath, mode); }
