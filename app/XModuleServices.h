#pragma once
// The module's services as the application's tasks reach them: through the
// host data registry, by interface, never by linking the module.
#include <fmt/format.h>

#include "XDataRegistry.h"
#include "XException.h"

class XModuleServices {
public:
    // The published T. XException kErrFile naming `what` ("the measurement
    // strategies") when no loaded module has published one.
    template <class T>
    static T& Get(const char* what) {
        if (T* found = XDataRegistry::Find<T>()) return *found;
        throw XException(kErrFile, XString(fmt::format("{} are not available: the module is not loaded", what)));
    }
};
