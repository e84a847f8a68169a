#include "FuzzHost.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "CorvaneInternalError.h"
#include "TestHost.h"
#include "XProgress.h"

void StartFuzzHost() {
    static const bool ourStarted = [] {
        // Preferences go to a private folder, never the user's own.
        auto dir = std::filesystem::temp_directory_path() / ("lm-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        StartTestHost();
        // Nothing read from outside may break a precondition: a report is a finding.
        static XInternalErrorWatch ourWatch([](const XInternalErrorReport& report) {
            std::fprintf(stderr, "internal error: %s (%s, line %d)\n", report.expression, report.file, report.line);
            std::abort();
        });
        return true;
    }();
    (void)ourStarted;
}

void FuzzCheck(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
