/*
 * Tests how the measurements library comes into being and goes away in a running process: the
 * order of its load-time statics, the string resources it serves, and what the library entry point
 * does on attach, detach and other reasons. The tests share the process-wide module manager, data
 * registry and view manager with the real module, so each test that detaches the module attaches
 * it again and calls InitializeModules, leaving it registered and initialised for the tests after
 * it. Services appear only after Initialize, while the two registries live as long as the library.
 * A final test drives the manager with local modules to check initialisation order.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "WModuleStatics.h"
#include "WVolumeMeasurementsModule.h"
#include "XAppVersion.h"
#include "XDataRegistry.h"
#include "XMeasurementChartingProtocol.h"
#include "XMeasurementDisplayRegistryProtocol.h"
#include "XMeasurementSessionsProtocol.h"
#include "XMeasurementStrategyRegistryProtocol.h"
#include "XSessionEditingProtocol.h"
#include "XSessionTablesProtocol.h"
#include "XException.h"
#include "XModuleEntry.h"
#include "XModuleLoadLog.h"
#include "XModuleManager.h"
#include "XString.h"
#include "XViewManager.h"

namespace {

// Asks the dynamic loader which shared object holds the entry point and returns that object's base
// address, or nullptr when dladdr fails, so tests can compare handles against the library actually
// loaded.
void* ModuleBase() {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&CorvaneModuleEntry), &info) ? info.dli_fbase : nullptr;
}

// Despite the name, keeps only the names found in keep and drops every other entry, preserving the
// log's order and any repeats; the log arrives by value so the caller's copy is untouched.
std::vector<std::string> Without(std::vector<std::string> log, const std::vector<std::string>& keep) {
    std::erase_if(log, [&](const std::string& name) { return std::find(keep.begin(), keep.end(), name) == keep.end(); });
    return log;
}

// A module that counts its initialisations and may ask to come after another.
class CountingModule : public XModule {
public:
    // The order vector is held by reference, so it must outlive the module; after defaults to 0,
    // which only matches a module signing in with signature 0.
    CountingModule(UInt32 signature, std::vector<UInt32>& order, UInt32 after = 0)
        : itsSignature(signature), itsOrder(order), itsAfter(after) {}
    UInt32 GetSignature() const override { return itsSignature; }
    // The manager asks this of every other module; it answers true only for the one whose
    // signature equals itsAfter.
    bool ShouldInitializeAfter(const XModule& other) const override { return other.GetSignature() == itsAfter; }
    void Initialize() override {
        ++itsInitializations;
        itsOrder.push_back(itsSignature);
    }
    UInt32 itsSignature;
    std::vector<UInt32>& itsOrder;
    UInt32 itsAfter;
    int itsInitializations = 0;
};

}  // namespace

TEST(ModuleLifecycle, StaticsComeIntoBeingInTheirOrderBeforeAnythingElse) {
    // The library's statics in their fixed order; each one present must come in this order,
    // the extension-library state first of everything recorded.
    const std::vector<std::string> order = {"extension library state", "Measurement strategy manager",
                                            "Measurements Table section", "Measurement display strategy manager"};
    // The load log is filled as each static is constructed, so its order is construction order.
    std::vector<std::string> log = XModuleLoadLog::Get();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "extension library state");
    // Comparing the filtered log with the fixed order narrowed to the names actually seen checks
    // relative order without requiring all four; e.g. a log {state, other, strategy manager,
    // display manager} gives seen and expected both {state, strategy manager, display manager}. A
    // name logged twice would make seen longer than expected and fail.
    std::vector<std::string> seen = Without(log, order);
    std::vector<std::string> expected = order;
    std::erase_if(expected, [&](const std::string& name) { return std::find(seen.begin(), seen.end(), name) == seen.end(); });
    EXPECT_EQ(seen, expected);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Measurements Table section"), seen.end());
    EXPECT_EQ(gMeasurementsTableSection, "Measurements Table");
    EXPECT_TRUE(WExtensionLibraryState::Get().IsValid());
    EXPECT_EQ(WExtensionLibraryState::Get().GetInstanceHandle(), ModuleBase());
    EXPECT_NE(WExtensionLibraryState::Get().GetLibraryPath().filename().string().find("LegacyMeasurements"),
              std::string::npos);
}

TEST(ModuleLifecycle, StringResourcesAreThereOnceLoaded) {
    // Both exception numbers and the LoadStringA numbers below lie in the module's resource range
    // checked in the next test.
    EXPECT_EQ(XException(11779).GetText(), "the measurement strategy ID is unknown");
    EXPECT_EQ(XException(11770).GetText(), "there are no measured objects");
    XString text;
    ASSERT_TRUE(text.LoadStringA(11790));
    EXPECT_EQ(text, "There are no measurements to display.");
    ASSERT_TRUE(text.LoadStringA(11799));
    EXPECT_EQ(text, "Tab Delimited ASCII (*.txt)|*.txt|Comma Delimited ASCII (*.csv)|*.csv||");
    ASSERT_TRUE(text.LoadStringA(11767));
    EXPECT_EQ(text, "Switch to Measured Objects");
    // 11805 is past the last resource, 11799, so the lookup fails.
    EXPECT_FALSE(text.LoadStringA(11805));
}

TEST(ModuleLifecycle, AttachSignsInDetachSignsOutAndDeletes) {
    XModuleManager& manager = XModuleManager::GetModuleManager();
    // The test host attached and initialised the module as the program does.
    WVolumeMeasurementsModule* module = WVolumeMeasurementsModule::GetModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(manager.FindModuleWithSignature(0x53757389), module);
    // The hexadecimal key used for lookup and this decimal value are the same number, so the
    // module is found by its own signature.
    EXPECT_EQ(module->GetSignature(), 1400206217u);
    EXPECT_TRUE(manager.IsInitialized(module));
    EXPECT_EQ(module->GetInstanceHandle(), ModuleBase());
    EXPECT_EQ(module->GetFirstResource(), 11750u);
    EXPECT_EQ(module->GetLastResource(), 11799u);
    // Both ends of the range are inclusive: 11750 and 11799 are inside, one step past either end
    // is outside.
    EXPECT_TRUE(module->IsWithinResourceRange(11750));
    EXPECT_TRUE(module->IsWithinResourceRange(11799));
    EXPECT_FALSE(module->IsWithinResourceRange(11800));
    EXPECT_FALSE(module->IsWithinResourceRange(11749));
    EXPECT_EQ(manager.FindModuleWithSignature(0x53757394), nullptr);

    // A reason code that is neither attach nor detach still returns 1 and leaves the same module
    // in place.
    EXPECT_EQ(CorvaneModuleEntry(ModuleBase(), 7), 1);  // other reasons change nothing
    EXPECT_EQ(WVolumeMeasurementsModule::GetModule(), module);

    // Detach signs the module out of the manager and deletes it, so both the static accessor and
    // the lookup come back empty.
    EXPECT_EQ(CorvaneModuleEntry(ModuleBase(), kModuleProcessDetach), 1);
    EXPECT_EQ(WVolumeMeasurementsModule::GetModule(), nullptr);
    EXPECT_EQ(manager.FindModuleWithSignature(0x53757389), nullptr);
    EXPECT_EQ(CorvaneModuleEntry(ModuleBase(), kModuleProcessDetach), 1);  // twice is harmless

    // Attached again, as the host would after loading the library anew.
    size_t strategies = XViewManager::GetManager().GetViewStrategies().size();
    // Attach creates a fresh module and signs it in but does not initialise it; that waits for
    // InitializeModules.
    ASSERT_EQ(CorvaneModuleEntry(ModuleBase(), kModuleProcessAttach), 1);
    WVolumeMeasurementsModule* again = WVolumeMeasurementsModule::GetModule();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(manager.FindModuleWithSignature(0x53757389), again);
    EXPECT_FALSE(manager.IsInitialized(again));
    // The strategy count check below depends on running without a user interface, so the test
    // stops here otherwise.
    ASSERT_FALSE(XAppVersion::HasUI());
    manager.InitializeModules();
    EXPECT_TRUE(manager.IsInitialized(again));
    // Without a user interface Initialize stops after registering the classes.
    EXPECT_EQ(XViewManager::GetManager().GetViewStrategies().size(), strategies);
}

TEST(ModuleLifecycle, ServicesArePublishedAtInitializeAndWithdrawnAtDetach) {
    // Whether each service the module publishes at Initialize can be found.
    const auto published = [] {
        // Four booleans in a fixed order, so one comparison against all or none checks every
        // service at once.
        return std::vector<bool>{XDataRegistry::Find<XMeasurementSessionsProtocol>() != nullptr,
                                 XDataRegistry::Find<XSessionEditingProtocol>() != nullptr,
                                 XDataRegistry::Find<XSessionTablesProtocol>() != nullptr,
                                 XDataRegistry::Find<XMeasurementChartingProtocol>() != nullptr};
    };
    const std::vector<bool> all(4, true), none(4, false);
    EXPECT_EQ(published(), all);
    // The registries are the module's static objects: there from loading to unloading.
    EXPECT_NE(XDataRegistry::Find<XMeasurementStrategyRegistryProtocol>(), nullptr);
    EXPECT_NE(XDataRegistry::Find<XMeasurementDisplayRegistryProtocol>(), nullptr);

    ASSERT_EQ(CorvaneModuleEntry(ModuleBase(), kModuleProcessDetach), 1);
    EXPECT_EQ(published(), none);
    // Detach withdraws the published services but leaves the registry statics in place.
    EXPECT_NE(XDataRegistry::Find<XMeasurementStrategyRegistryProtocol>(), nullptr);

    ASSERT_EQ(CorvaneModuleEntry(ModuleBase(), kModuleProcessAttach), 1);
    EXPECT_EQ(published(), none);  // not before Initialize
    XModuleManager::GetModuleManager().InitializeModules();
    EXPECT_EQ(published(), all);
}

TEST(ModuleManager, InitializesEachModuleOnceAfterThoseItFollows) {
    XModuleManager& manager = XModuleManager::GetModuleManager();
    std::vector<UInt32> order;
    // first asks to come after 0x1002, so although it signs in first the manager must initialise
    // second before it.
    CountingModule first(0x1001, order, 0x1002), second(0x1002, order);
    manager.SignInModule(&first);
    manager.SignInModule(&second);
    manager.SignInModule(&second);  // signing in twice is once
    manager.InitializeModules();
    // A second call finds both modules initialised and runs neither again, which the counts of 1
    // confirm.
    manager.InitializeModules();
    EXPECT_EQ(first.itsInitializations, 1);
    EXPECT_EQ(second.itsInitializations, 1);
    EXPECT_EQ(order, (std::vector<UInt32>{0x1002, 0x1001}));
    EXPECT_EQ(manager.FindModuleWithSignature(0x1001), &first);
    // The modules are locals but the manager is process-wide and returns their addresses, so they
    // must be signed out before they go out of scope.
    manager.SignOutModule(&first);
    manager.SignOutModule(&second);
    EXPECT_EQ(manager.FindModuleWithSignature(0x1001), nullptr);
    EXPECT_NE(manager.FindModuleWithSignature(0x53757389), nullptr);  // the others stay
}
