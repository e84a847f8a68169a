#pragma once
// Reports a broken precondition (a programming error): stderr, an attached
// debugger, and any observer a test installed. Execution then goes on.
#include <functional>

void CorvaneInternalError(const char* expression, const char* file, int line);

struct XInternalErrorReport {
    const char* expression;
    const char* file;
    int line;
};
using XInternalErrorObserver = std::function<void(const XInternalErrorReport&)>;

// Installs an observer for the lifetime of the returned guard (tests use it).
class XInternalErrorWatch {
public:
    explicit XInternalErrorWatch(XInternalErrorObserver observer);
    ~XInternalErrorWatch();
    XInternalErrorWatch(const XInternalErrorWatch&) = delete;
    XInternalErrorWatch& operator=(const XInternalErrorWatch&) = delete;

private:
    XInternalErrorObserver itsPrevious;
};

// Asserts a precondition: on failure reports `expr` with the given source name and line.
#define XAssertAt(expr, file, line) \
    do { if (!(expr)) CorvaneInternalError(#expr, file, line); } while (0)
