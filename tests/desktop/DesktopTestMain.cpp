// Desktop test entry: Qt on the offscreen platform (unless a platform was
// chosen, as under xvfb-run), a private preferences folder, then the host
// with a user interface and the module loaded as the desktop program does it.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "QtServices.h"
#include "XAppVersion.h"
#include "XHostApplication.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto dir = std::filesystem::temp_directory_path() / ("lm-desktop-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    QApplication application(argc, argv);
    int result = 1;
    {
        XAppVersion::SetHasUI(true);
        XHostApplication host;
        host.Start();
        QtServices::Install();
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
