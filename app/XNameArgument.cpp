/*
 * Turns a name from the command line into a library name: a typed name is passed on whole, and a
 * default from a file name is converted with a substitute character and a note on stderr.
 */
#include "XNameArgument.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <vector>

#include "XTextCodec.h"

XString XNameArgument::Choose(const std::string& typed, const std::string& fileName) {
    if (!typed.empty()) return XString::NameFromUTF8(typed);
    std::vector<char32_t> unheld;
    // Each code point that cannot be held becomes '_' and is collected in unheld, which decides
    // whether the note is printed.
    XString name = XString::FromUTF8(fileName, '_', &unheld);
    if (!unheld.empty()) {
        std::vector<std::string> described;
        for (char32_t cp : unheld) described.push_back(XTextCodec::Describe(cp));
        fmt::print(stderr,
                   "legacy-measurements: note: the name \"{}\" stands for \"{}\": Windows-1252 cannot hold {}; "
                   "give --name to choose another\n",
                   name.ToUTF8(), fileName, fmt::join(described, ", "));
    }
    return name;
}
