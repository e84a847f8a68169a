#pragma once
// The host's list of signed-in modules. Modules sign in when their library
// is attached and out when it is detached; the host then initialises each
// module once.
#include <vector>

#include "XModule.h"

class XModuleManager {
public:
    static XModuleManager& GetModuleManager();

    // The manager does not own modules; their libraries do.
    void SignInModule(XModule* module);
    void SignOutModule(XModule* module);
    XModule* FindModuleWithSignature(UInt32 signature) const;
    const std::vector<XModule*>& GetModules() const { return itsModules; }

    // Calls Initialize on every signed-in module not yet initialised,
    // honouring ShouldInitializeAfter between them.
    void InitializeModules();
    bool IsInitialized(const XModule* module) const;

private:
    std::vector<XModule*> itsModules;
    std::vector<const XModule*> itsInitialized;
};
