// samples: lists the library's samples as a tree.
#include <fmt/format.h>
#include <set>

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

// Prints the samples below `parent`, depth first, each once: a damaged
// library whose parents form a loop neither loops nor recurses without bound.
void PrintTree(XSampleDB& db, UInt32 parent, int depth, std::set<UInt32>& printed) {
    struct Level {
        std::vector<UInt32> children;
        size_t next = 0;
    };
    std::vector<Level> levels{{db.GetChildren(parent)}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.children.size()) {
            levels.pop_back();
            continue;
        }
        const UInt32 id = level.children[level.next++];
        if (!printed.insert(id).second) continue;
        PrintSample(db, id, depth + int(levels.size()) - 1);
        levels.push_back({db.GetChildren(id)});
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
    std::set<UInt32> printed;
    PrintTree(db, XSampleDB::kRoot, 0, printed);
    // Then the detached ones, and any a damaged library has cut off from the root.
    bool heading = false;
    for (bool detachedOnly : {true, false})
        for (UInt32 id : all) {
            if (printed.count(id) || (detachedOnly && db.IsAttached(id))) continue;
            if (!heading) fmt::print("Detached:\n");
            heading = true;
            printed.insert(id);
            PrintSample(db, id, 0);
            PrintTree(db, id, 1, printed);
        }
    return 0;
}

const XCommand gSamples("samples", "list the samples of the library as a tree (ID, class, name)",
                        [](CLI::App&) -> XCommandRun { return RunSamples; });

}  // namespace
