#pragma once
// The error number of the XException an action throws, or 0 when it throws none.
#include <functional>

#include "XException.h"

inline SInt32 ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const XException& e) {
        return e.GetErrorNumber();
    }
    return 0;
}
