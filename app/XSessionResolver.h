#pragma once
// Finds the measurement session (or image sample) a command names: by its
// sample ID, or by its name when exactly one session (image sample) of the
// library bears it. Shared by every command that takes a SESSION or
// IMAGE_SAMPLE argument.
#include <string>

#include "XTypes.h"

class XSampleDB;

// The session's sample ID. XException kErrBadArgument when nothing or more
// than one session answers to `nameOrID` (UTF-8).
UInt32 ResolveSession(XSampleDB& db, const std::string& nameOrID);
// The same for an image sample.
UInt32 ResolveImageSample(XSampleDB& db, const std::string& nameOrID);
// The same for a chart sample.
UInt32 ResolveChart(XSampleDB& db, const std::string& nameOrID);
