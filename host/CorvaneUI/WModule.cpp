/*
 * Answers whether a number lies in the module's inclusive declared resource range.
 */
#include "WModule.h"

WModule::WModule(UInt32 firstResource, UInt32 lastResource)
    : itsFirstResource(firstResource), itsLastResource(lastResource) {}

bool WModule::IsWithinResourceRange(UInt32 id) const { return id >= itsFirstResource && id <= itsLastResource; }
