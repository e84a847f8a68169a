#pragma once
// Timing for the benchmark programs: this process's processor time, and a
// child run of a program with its wall and processor time and peak memory.
#include <string>
#include <vector>

#include "XTypes.h"

// The processor time this process has used. On a machine shared with other
// work the wall time mostly measures the others; the processor time of a
// single-threaded task does not.
double ProcessorSeconds();

struct XChildRun {
    double wall, processor;
    UInt64 peakBytes;
};

// Runs the program args[0] with the arguments, its output discarded.
// XException(kErrBadArgument) naming the command line when it fails.
XChildRun RunChild(const std::vector<std::string>& args);
