/*
 * Builds the library's state at load. dladdr on a function inside the library yields its base
 * address and file path, and then the library's strings and dialogs are registered and the load is
 * logged.
 */
#include "WExtensionLibraryState.h"

#include <dlfcn.h>

#include "ModuleDialogs.h"
#include "ModuleStrings.h"
#include "ViewDialogs.h"
#include "WModuleStatics.h"
#include "XModuleLoadLog.h"

namespace {
void AnAddressInsideTheLibrary() {}
}  // namespace

WExtensionLibraryState::WExtensionLibraryState() {
    Dl_info info{};
    // If dladdr fails or gives no base, itsInstance stays null and IsValid answers false; the
    // registrations below still run.
    if (dladdr(reinterpret_cast<void*>(&AnAddressInsideTheLibrary), &info) && info.dli_fbase) {
        itsInstance = info.dli_fbase;
        if (info.dli_fname) itsPath = info.dli_fname;
    }
    RegisterModuleStrings();
    RegisterModuleDialogs();
    RegisterViewDialogs();
    XModuleLoadLog::Record("extension library state");
}

WExtensionLibraryState& WExtensionLibraryState::Get() { return gExtensionLibraryState; }
