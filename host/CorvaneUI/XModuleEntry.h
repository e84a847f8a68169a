#pragma once
// How the host calls a module library: each library exports one C function
// of this name, called with the library's instance handle and a reason.
// It answers non-zero for success.
#include "XTypes.h"

inline constexpr const char* kModuleEntryName = "CorvaneModuleEntry";
inline constexpr UInt32 kModuleProcessDetach = 0;
inline constexpr UInt32 kModuleProcessAttach = 1;

using XModuleEntryFunction = int (*)(void* instance, UInt32 reason);
