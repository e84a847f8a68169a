/*
 * Sends a failed assertion to the installed observer when there is one, otherwise to stderr, then
 * raises SIGTRAP when a tracer is attached. The observer lives in a function-local static; each
 * XInternalErrorWatch swaps its own in and puts the displaced one back on destruction, so nested
 * watches unwind in reverse order.
 */
#include "CorvaneInternalError.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {
XInternalErrorObserver& Observer() {
    static XInternalErrorObserver ourObserver;
    return ourObserver;
}

// A nonzero TracerPid in /proc/self/status means a tracer is attached; if the file cannot be read,
// the loop never runs and the answer is false.
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    return false;
}
}  // namespace

void CorvaneInternalError(const char* expression, const char* file, int line) {
    if (Observer()) {
        Observer()({expression, file, line});
    } else {
        std::fprintf(stderr, "internal error: \"%s\" failed (%s, line %d)\n", expression, file, line);
    }
    if (DebuggerAttached()) std::raise(SIGTRAP);
}

XInternalErrorWatch::XInternalErrorWatch(XInternalErrorObserver observer)
    : itsPrevious(std::move(Observer())) {
    Observer() = std::move(observer);
}

XInternalErrorWatch::~XInternalErrorWatch() { Observer() = std::move(itsPrevious); }
