// undo: takes back the last change made to the library.
#include <fmt/format.h>

#include "XCommand.h"

namespace {

int RunUndo(XCommandContext& context) {
    XString name = context.OpenLibrary().Undo();
    fmt::print("Undid \"{}\"\n", name.ToUTF8());
    return 0;
}

const XCommand gUndo("undo", "take back the last change made to the library (one command is one step)",
                     [](CLI::App&) -> XCommandRun { return RunUndo; });

}  // namespace
