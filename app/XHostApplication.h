#pragma once
// The host side of the program: registers the library's stored classes,
// loads the module library, attaches and initialises it, and at the end
// announces the closing, closes the library and detaches and unloads the module.
#include <filesystem>
#include <memory>

#include "XLibraryView.h"
#include "XModuleEntry.h"

class XHostApplication {
public:
    XHostApplication() = default;
    ~XHostApplication();
    XHostApplication(const XHostApplication&) = delete;
    XHostApplication& operator=(const XHostApplication&) = delete;

    // XException when the module cannot be loaded or attached.
    void Start();
    // Safe to call more than once; the destructor calls it.
    void Stop() noexcept;

    bool IsModuleLoaded() const { return itsEntry != nullptr; }
    const std::filesystem::path& GetModulePath() const { return itsModulePath; }

    // The module library beside the program: <program folder>/../lib/<module file>.
    static std::filesystem::path FindModuleFile();

private:
    // The host's library view (a program with windows installs its own over it).
    XLibraryView itsLibraryView;
    std::filesystem::path itsModulePath;
    void* itsLibrary = nullptr;
    void* itsInstance = nullptr;
    XModuleEntryFunction itsEntry = nullptr;
};
