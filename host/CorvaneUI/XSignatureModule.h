#pragma once
// A module that only answers to a signature and a name. The desktop signs in
// two of these for the track and chart features it carries itself, so that
// code that looks such modules up finds them.
#include "XModule.h"

class XSignatureModule : public XModule {
public:
    XSignatureModule(UInt32 signature, XString name) : itsSignature(signature), itsName(std::move(name)) {}

    UInt32 GetSignature() const override { return itsSignature; }
    XString GetName() const override { return itsName; }

private:
    UInt32 itsSignature;
    XString itsName;
};

// Signs a module in for its lifetime.
class StSignedInModule {
public:
    explicit StSignedInModule(UInt32 signature, XString name = XString());
    ~StSignedInModule();
    StSignedInModule(const StSignedInModule&) = delete;
    StSignedInModule& operator=(const StSignedInModule&) = delete;

private:
    XSignatureModule itsModule;
};
