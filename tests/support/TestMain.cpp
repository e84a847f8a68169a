// Test entry: a private preferences folder per run, then the host with the
// module loaded and initialised, as the program has it.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "TestHost.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    auto dir = std::filesystem::temp_directory_path() / ("lm-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    StartTestHost();
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
