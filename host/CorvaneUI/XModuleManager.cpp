/*
 * Keeps the process-wide list of signed-in modules and runs their one-time initialisation in an
 * order that respects their hints. Modules sign in and out by pointer; a second list records which
 * ones have been initialised.
 */
#include "XModuleManager.h"

#include <algorithm>

XModuleManager& XModuleManager::GetModuleManager() {
    static XModuleManager ourManager;
    return ourManager;
}

void XModuleManager::SignInModule(XModule* module) {
    // Null and repeated sign-ins are ignored, so each module appears at most once.
    if (module && std::find(itsModules.begin(), itsModules.end(), module) == itsModules.end())
        itsModules.push_back(module);
}

void XModuleManager::SignOutModule(XModule* module) {
    // A module that signs in again later is initialised again.
    std::erase(itsModules, module);
    std::erase(itsInitialized, module);
}

XModule* XModuleManager::FindModuleWithSignature(UInt32 signature) const {
    // The first signed-in module with the signature wins.
    for (XModule* module : itsModules)
        if (module->GetSignature() == signature) return module;
    return nullptr;
}

bool XModuleManager::IsInitialized(const XModule* module) const {
    return std::find(itsInitialized.begin(), itsInitialized.end(), module) != itsInitialized.end();
}

void XModuleManager::InitializeModules() {
    // Each pass initialises the modules whose predecessors are done; a
    // cycle of ordering hints is broken by taking the first waiting module.
    for (;;) {
        std::vector<XModule*> waiting;
        for (XModule* module : itsModules)
            if (!IsInitialized(module)) waiting.push_back(module);
        if (waiting.empty()) return;
        // If no module is ready (a cycle), the first waiting one is taken.
        XModule* next = waiting.front();
        for (XModule* candidate : waiting) {
            // Ready means no other waiting module must come first. With A after B, waiting [A, B]:
            // A is not ready, B is, so B goes first and A follows on the next pass.
            bool ready = std::none_of(waiting.begin(), waiting.end(), [&](XModule* other) {
                return other != candidate && candidate->ShouldInitializeAfter(*other);
            });
            if (ready) {
                next = candidate;
                break;
            }
        }
        // Recorded before Initialize runs, so IsInitialized already answers true for it during its
        // own initialisation.
        itsInitialized.push_back(next);
        next->Initialize();
    }
}
