#pragma once
// Error numbers of the sample library beyond the core ones (kErrNoSuchSample,
// kErrDatabase, kErrWrongSampleClass). Their texts are added to the string
// table when the database library is loaded.
#include "XTypes.h"

inline constexpr SInt32 kErrNothingToUndo = 2230;
inline constexpr SInt32 kErrNotALibrary = 2231;
inline constexpr SInt32 kErrNoLibraryOpen = 2232;
inline constexpr SInt32 kErrLibraryTooNew = 2233;
inline constexpr SInt32 kErrLibraryBusy = 2234;
