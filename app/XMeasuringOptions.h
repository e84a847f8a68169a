#pragma once
// The options every measuring command shares: the memory limit for image
// data and the number of threads.
#include <CLI/CLI.hpp>
#include <string>

#include "XTypes.h"

class XMeasuringOptions {
public:
    // Declares --memory-limit and --threads on a command.
    void Add(CLI::App& command);
    // Puts them into effect (XException kErrBadArgument for a bad size).
    void Apply() const;

    // A size in bytes: a number with an optional K, M, G or T (powers of
    // 1024, "B" or "iB" after it allowed). XException kErrBadArgument otherwise.
    static UInt64 ParseSize(const std::string& text);

private:
    std::string itsMemoryLimit;
    UInt32 itsThreads = 0;
};
