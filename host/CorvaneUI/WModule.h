#pragma once
// A module that lives in a loaded library: it holds the library's instance
// handle (its base address, by which the host finds the library's resources)
// and the range of command and resource numbers it declared.
#include "XModule.h"

class WModule : public XModule {
public:
    WModule(UInt32 firstResource, UInt32 lastResource);

    void SetInstanceHandle(void* instance) { itsInstance = instance; }
    void* GetInstanceHandle() const { return itsInstance; }
    UInt32 GetFirstResource() const { return itsFirstResource; }
    UInt32 GetLastResource() const { return itsLastResource; }

    bool IsWithinResourceRange(UInt32 id) const override;

private:
    void* itsInstance = nullptr;
    UInt32 itsFirstResource;
    UInt32 itsLastResource;
};
