#pragma once
// The library's own state as a loaded extension of the host: it finds the
// library's instance handle (its base address) from an address inside it,
// and makes the library's string resources available to the host. Exactly
// one exists, the first static object of the library.
#include <filesystem>

class WExtensionLibraryState {
public:
    WExtensionLibraryState();
    WExtensionLibraryState(const WExtensionLibraryState&) = delete;
    WExtensionLibraryState& operator=(const WExtensionLibraryState&) = delete;

    static WExtensionLibraryState& Get();

    // False when the library could not find itself; attaching then fails.
    bool IsValid() const { return itsInstance != nullptr; }
    void* GetInstanceHandle() const { return itsInstance; }
    const std::filesystem::path& GetLibraryPath() const { return itsPath; }

private:
    void* itsInstance = nullptr;
    std::filesystem::path itsPath;
};
