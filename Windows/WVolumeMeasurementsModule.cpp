/*
 * Defines the module object and the library's entry point. On attach, the entry point makes one
 * module, stores the instance handle and signs the module in with the host's module manager.
 * Initialize creates the four providers once, publishes them in the data registry and, when there
 * is a UI, adds the view strategy and view commands. On detach, the module is signed out and
 * destroyed, and its destructor withdraws each provider.
 */
#include "WVolumeMeasurementsModule.h"

#include "WExtensionLibraryState.h"
#include "WExtractMeasurementsChartDialog.h"
#include "WExtractTracksChartDialog.h"
#include "WMeasurementsViewStrategy.h"
#include "WSessionTablesProvider.h"
#include "WViewDialogCommands.h"
#include "XViewManager.h"
#include "XAppVersion.h"
#include "XDataRegistry.h"
#include "XMeasurementChartingProvider.h"
#include "XMeasurementSessionsProvider.h"
#include "XSessionEditingProvider.h"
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

WVolumeMeasurementsModule::~WVolumeMeasurementsModule() {
    // Withdrawing happens in the destructor body, which runs before the members are destroyed, so
    // the registry is cleared before the providers are freed.
    XDataRegistry::Withdraw<XMeasurementSessionsProtocol>(itsSessions.get());
    XDataRegistry::Withdraw<XSessionEditingProtocol>(itsEditing.get());
    XDataRegistry::Withdraw<XSessionTablesProtocol>(itsTables.get());
    XDataRegistry::Withdraw<XMeasurementChartingProtocol>(itsCharting.get());
}

WVolumeMeasurementsModule* WVolumeMeasurementsModule::GetModule() { return gModule.get(); }

void WVolumeMeasurementsModule::Initialize() {
    RegisterMeasurementClasses();
    // Providers are created only on the first call; later calls publish the same objects again.
    if (!itsSessions) {
        itsSessions = std::make_unique<XMeasurementSessionsProvider>();
        itsEditing = std::make_unique<XSessionEditingProvider>();
        itsTables = std::make_unique<WSessionTablesProvider>();
        itsCharting = std::make_unique<XMeasurementChartingProvider>();
    }
    XDataRegistry::Publish<XMeasurementSessionsProtocol>(itsSessions.get());
    XDataRegistry::Publish<XSessionEditingProtocol>(itsEditing.get());
    XDataRegistry::Publish<XSessionTablesProtocol>(itsTables.get());
    XDataRegistry::Publish<XMeasurementChartingProtocol>(itsCharting.get());
    // Without a UI, only the data services are published.
    if (!XAppVersion::HasUI()) return;
    XViewManager::GetManager().AddViewStrategy(std::make_unique<WMeasurementsViewStrategy>());
    RegisterViewDialogCommands();
    WExtractMeasurementsChartDialog::RegisterViewCommand();
    WExtractTracksChartDialog::RegisterViewCommand();
}

extern "C" int CorvaneModuleEntry(void* instance, UInt32 reason) {
    switch (reason) {
    case kModuleProcessAttach: {
        // Attaching fails and returns 0 when the extension library state is invalid.
        if (!WExtensionLibraryState::Get().IsValid()) return 0;
        // A repeated attach keeps the existing module.
        if (gModule) return 1;  // attached already
        gModule = std::make_unique<WVolumeMeasurementsModule>();
        gModule->SetInstanceHandle(instance);
        XModuleManager::GetModuleManager().SignInModule(gModule.get());
        return 1;
    }
    case kModuleProcessDetach:
        if (gModule) {
            // The module is signed out before it is reset, so the manager is not left holding a
            // deleted module.
            XModuleManager::GetModuleManager().SignOutModule(gModule.get());
            gModule.reset();
        }
        return 1;
    default:
        return 1;
    }
}
