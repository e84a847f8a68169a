// demo: makes a fresh library in a folder and shows that the module is loaded.
#include <fmt/format.h>
#include <memory>

#include "XCommand.h"
#include "XException.h"
#include "XHostApplication.h"
#include "XModuleManager.h"

namespace {

struct DemoOptions {
    std::string out = "legacy-measurements-demo";
};

// Removes an earlier library with its journal files.
void RemoveLibrary(const std::filesystem::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        std::filesystem::remove(path.string() + suffix, ec);
    }
}

int RunDemo(const DemoOptions& options, XCommandContext& context) {
    std::filesystem::path folder = options.out;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw XException(kErrFile, XString::FromUTF8(folder.string() + ": " + ec.message()));
    std::filesystem::path libraryPath = folder / "measurements.lmlib";
    RemoveLibrary(libraryPath);
    XSampleDB::OpenDefault(libraryPath, XOpenMode::kOpenOrCreate);

    constexpr UInt32 kSignature = 0x53757389;
    XModule* module = XModuleManager::GetModuleManager().FindModuleWithSignature(kSignature);
    if (!module) throw XException(kErrFile, "the measurements module did not sign in");
    fmt::print("Module \"{}\" loaded from {}\n", module->GetName().ToUTF8(), context.host.GetModulePath().string());
    fmt::print("Signed in with signature {:#010x}{}\n", kSignature,
               XModuleManager::GetModuleManager().IsInitialized(module) ? " and initialised" : "");
    fmt::print("New library: {}\n", libraryPath.string());
    return 0;
}

const XCommand gDemo("demo", "make a fresh demonstration library in a folder and show the module at work",
                     [](CLI::App& command) -> XCommandRun {
                         auto options = std::make_shared<DemoOptions>();
                         command.add_option("--out", options->out, "the folder for the demonstration's files")
                             ->type_name("DIR")
                             ->capture_default_str();
                         return [options](XCommandContext& context) { return RunDemo(*options, context); };
                     });

}  // namespace
