/*
 * Signs a signature module in for as long as this object lives.
 */
#include "XSignatureModule.h"

#include "XModuleManager.h"

StSignedInModule::StSignedInModule(UInt32 signature, XString name) : itsModule(signature, std::move(name)) {
    // The manager keeps the member's address, so copying is deleted.
    XModuleManager::GetModuleManager().SignInModule(&itsModule);
}

StSignedInModule::~StSignedInModule() { XModuleManager::GetModuleManager().SignOutModule(&itsModule); }
