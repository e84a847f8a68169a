#pragma once
// Runs the legacy-measurements program as a user would, for the command-line
// tests: in a folder of the test's own, away from the user's library setting.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

struct ProgramResult {
    int status = -1;
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program in `folder` with `arguments` (shell words), without
// LEGACY_MEASUREMENTS_LIBRARY and with no input; `environment` (VAR=value
// words) comes before it. Its output and errors are kept apart, in the files
// "out" and "err" of the folder.
inline ProgramResult RunProgram(const std::filesystem::path& folder, const std::string& arguments,
                                const std::string& environment = "") {
    const std::string command = "cd '" + folder.string() + "' && env -u LEGACY_MEASUREMENTS_LIBRARY " + environment +
                                " '" LM_BIN_DIR "/legacy-measurements' " + arguments + " >'" +
                                (folder / "out").string() + "' 2>'" + (folder / "err").string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    ProgramResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = Slurp(folder / "out");
    result.err = Slurp(folder / "err");
    return result;
}
