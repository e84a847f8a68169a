#pragma once
// Work spread over the machine's cores: items of a loop handed out in order
// to the calling thread and helper threads. Results are the caller's to keep
// in the items' order; the calling thread alone reports progress, and an
// interrupt or failure stops the handing out and is rethrown on the caller,
// the first in item order, as a loop on one thread would have stopped.
#include <cstddef>
#include <functional>

#include "XTypes.h"

class XParallel {
public:
    // The threads work may use (default: the cores; at least 1).
    static UInt32 GetThreadCount();
    // 0 restores the default.
    static void SetThreadCount(UInt32 count);

    // Calls work(i) once for each i below count, on up to GetThreadCount()
    // threads. After each item the calling thread finishes it calls
    // progress(finished) with the number of items finished so far (for an
    // XProgress, whose Increment also hears Ctrl-C).
    static void ForEach(size_t count, const std::function<void(size_t)>& work,
                        const std::function<void(size_t)>& progress = {});

    // True on a helper thread of ForEach (progress is not drawn there).
    static bool IsHelperThread();
};
