#include "TestHost.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#include "WVolumeMeasurementsModule.h"
#include "XDatabaseClassRegistration.h"
#include "XModuleEntry.h"
#include "XModuleManager.h"

void StartTestHost() {
    RegisterDatabaseClasses();
    // The tests link the module; its instance handle is its base address, as
    // the program finds it after loading the library.
    Dl_info info{};
    void* instance = dladdr(reinterpret_cast<void*>(&CorvaneModuleEntry), &info) ? info.dli_fbase : nullptr;
    if (!CorvaneModuleEntry(instance, kModuleProcessAttach)) {
        std::fputs("test host: the module could not be attached\n", stderr);
        std::exit(1);
    }
    XModuleManager::GetModuleManager().InitializeModules();
}
