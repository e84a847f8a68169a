#pragma once
// Names for new samples from the command line (UTF-8) as the library keeps
// them (Windows-1252): a name the user typed must survive whole, a name
// taken from a file name is made to fit.
#include <string>

#include "XString.h"

class XNameArgument {
public:
    // The typed name when it is not empty (XException kErrBadArgument naming
    // the characters Windows-1252 cannot hold), else the default taken from
    // `fileName`: characters it cannot hold become '_', and a note on stderr
    // says so.
    static XString Choose(const std::string& typed, const std::string& fileName);
};
