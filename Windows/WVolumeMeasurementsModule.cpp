#include "WVolumeMeasurementsModule.h"

#include "WExtensionLibraryState.h"
#include "WMeasurementsViewStrategy.h"
#include "WViewDialogCommands.h"
#include "XViewManager.h"
#include "XAppVersion.h"
#include "XMeasurementClassRegistration.h"
#include "XModuleEntry.h"
#include "XModuleManager.h"

#include <memory>

namespace {
// The process-wide module; constant-initialised, so it takes no part in the
// load order of the library's statics.
std::unique_ptr<WVolumeMeasurementsModule> gModule;
}  // namespace

WVolumeMeasurementsModule::WVolumeMeasurementsModule() : WModule(kFirstResource, kLastResource) {}

WVolumeMeasurementsModule::~WVolumeMeasurementsModule() = default;

WVolumeMeasurementsModule* WVolumeMeasurementsModule::GetModule() { return gModule.get(); }

void WVolumeMeasurementsModule::Initialize() {
    RegisterMeasurementClasses();
    if (!XAppVersion::HasUI()) return;
    XViewManager::GetManager().AddViewStrategy(std::make_unique<WMeasurementsViewStrategy>());
    RegisterViewDialogCommands();
}

extern "C" int CorvaneModuleEntry(void* instance, UInt32 reason) {
    switch (reason) {
    case kModuleProcessAttach: {
        if (!WExtensionLibraryState::Get().IsValid()) return 0;
        if (gModule) return 1;  // attached already
        gModule = std::make_unique<WVolumeMeasurementsModule>();
        gModule->SetInstanceHandle(instance);
        XModuleManager::GetModuleManager().SignInModule(gModule.get());
        return 1;
    }
    case kModuleProcessDetach:
        if (gModule) {
            XModuleManager::GetModuleManager().SignOutModule(gModule.get());
            gModule.reset();
        }
        return 1;
    default:
        return 1;
    }
}
