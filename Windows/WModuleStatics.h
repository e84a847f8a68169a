#pragma once
// The library's static objects. They are all defined in WModuleStatics.cpp,
// in one file, so that they come into being in a fixed order at load and go
// in the reverse order at unload.
#include "WExtensionLibraryState.h"
#include "XString.h"

extern WExtensionLibraryState gExtensionLibraryState;
// The preference section under which the tables keep their column layout.
extern const XString gMeasurementsTableSection;
