/*
 * Loads the measurement module into the process and later tears it down. Start registers the
 * database classes, installs the library view and dlopens the module. It then calls the module's
 * entry point to attach and initialises the modules. Stop announces closing, closes the default
 * library and views, detaches and unloads the module, then removes the library view. A non-null
 * itsEntry marks a started host, so both calls do nothing when repeated, and the destructor stops
 * a running host.
 */
#include "XHostApplication.h"

#include <cstdio>
#include <dlfcn.h>

#include "XAppMessageCentre.h"
#include "XDatabaseClassRegistration.h"
#include "XException.h"
#include "XModuleManager.h"
#include "XSampleDB.h"
#include "XViewManager.h"

XHostApplication::~XHostApplication() { Stop(); }

std::filesystem::path XHostApplication::FindModuleFile() {
    std::error_code ec;
    // The program's own file is found through /proc. Its grandparent's "lib" folder holds the
    // module.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw XException(kErrFile, XString("cannot find the program's own file: " + ec.message()));
    return program.parent_path().parent_path() / "lib" / LM_MODULE_FILE;
}

void XHostApplication::Start() {
    // Already started, so nothing is loaded a second time.
    if (itsEntry) return;
    RegisterDatabaseClasses();
    XLibraryView::SetLibraryView(&itsLibraryView);

    itsModulePath = FindModuleFile();
    itsLibrary = dlopen(itsModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!itsLibrary) {
        // The loader's reason, without the path it starts with when it names the file.
        std::string reason = dlerror();
        const std::string path = itsModulePath.string();
        // rfind at 0 is a prefix test. For example, "/p/lib/m.so: cannot open" with that path
        // becomes "cannot open".
        if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
        throw XException(kErrFile, XString::FromUTF8("cannot load the module " + path + ": " + reason));
    }
    auto entry = reinterpret_cast<XModuleEntryFunction>(dlsym(itsLibrary, kModuleEntryName));
    Dl_info info{};
    // dladdr is needed to learn the library's base address. If that fails, the library is unloaded
    // as if the entry point were missing.
    if (!entry || !dladdr(reinterpret_cast<void*>(entry), &info)) {
        dlclose(itsLibrary);
        itsLibrary = nullptr;
        throw XException(kErrFile, XString::FromUTF8(itsModulePath.string() + " is not a module: it has no entry"));
    }
    // The instance handle is the library's base address.
    itsInstance = info.dli_fbase;
    // An attach the module refuses unloads it again, leaving the host unstarted.
    if (!entry(itsInstance, kModuleProcessAttach)) {
        dlclose(itsLibrary);
        itsLibrary = nullptr;
        throw XException(kErrFile, XString::FromUTF8(itsModulePath.string() + ": the module could not be attached"));
    }
    // itsEntry is set only after a successful attach, so Stop ignores a failed Start.
    itsEntry = entry;
    XModuleManager::GetModuleManager().InitializeModules();
}

void XHostApplication::Stop() noexcept {
    if (!itsEntry) return;
    // Stop is noexcept, so a failure while announcing closing is printed rather than thrown. The
    // teardown below still runs.
    try {
        XAppMessageCentre& centre = XAppMessageCentre::GetAppMessageCentre();
        centre.SpeakMessage(XAppClosingMessage(&centre));
        centre.DeliverQueued();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "legacy-measurements: while closing: %s\n", e.what());
    }
    // Samples and views may be of the module's classes: they go before it does.
    XSampleDB::CloseDefault();
    XViewManager::GetManager().Clear();
    // The module is detached while it is still loaded, and only then closed.
    itsEntry(itsInstance, kModuleProcessDetach);
    itsEntry = nullptr;
    dlclose(itsLibrary);
    itsLibrary = nullptr;
    // Cleared last, after everything that could use the view has gone.
    XLibraryView::SetLibraryView(nullptr);
}
