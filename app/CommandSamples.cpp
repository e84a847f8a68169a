// samples: lists the library's samples as a tree.
#include <fmt/format.h>

#include "XClassRegistry.h"
#include "XCommand.h"

namespace {

std::string ClassName(XVersion version) {
    XString name = XClassRegistry::Get().GetName(version.GetClass());
    return name.empty() ? fmt::format("class {}", version.GetClass()) : name.ToUTF8();
}

void PrintSample(XSampleDB& db, UInt32 id, int depth) {
    fmt::print("{:>8}  {:<26}  {}{}\n", id, ClassName(db.GetSampleVersion(id)), std::string(depth * 2, ' '),
               db.GetSampleName(id).ToUTF8());
}

void PrintTree(XSampleDB& db, UInt32 parent, int depth) {
    for (UInt32 id : db.GetChildren(parent)) {
        PrintSample(db, id, depth);
        PrintTree(db, id, depth + 1);
    }
}

int RunSamples(XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    std::vector<UInt32> all = db.GetAllSamples();
    if (all.empty()) {
        fmt::print("The library {} holds no samples.\n", db.GetPath().string());
        return 0;
    }
    fmt::print("{:>8}  {:<26}  {}\n", "ID", "Class", "Name");
    PrintTree(db, XSampleDB::kRoot, 0);
    bool heading = false;
    for (UInt32 id : all) {
        if (db.IsAttached(id)) continue;
        if (!heading) fmt::print("Detached:\n");
        heading = true;
        PrintSample(db, id, 0);
        PrintTree(db, id, 1);
    }
    return 0;
}

const XCommand gSamples("samples", "list the samples of the library as a tree (ID, class, name)",
                        [](CLI::App&) -> XCommandRun { return RunSamples; });

}  // namespace
