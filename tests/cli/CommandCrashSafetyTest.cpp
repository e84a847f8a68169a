// Commands that change the library, killed at random moments: after every
// kill the library opens, SQLite finds it sound, and it holds exactly the
// state before the command or the state after it, never a part.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "LabelledImageFiles.h"
#include "LibraryDump.h"
#include "XSampleDB.h"

namespace fs = std::filesystem;

namespace {

using Arguments = std::vector<std::string>;

// Starts the program on `library` in `dir`, its output discarded.
pid_t Start(const fs::path& dir, const fs::path& library, const Arguments& arguments) {
    std::vector<std::string> all{LM_BIN_DIR "/legacy-measurements", "--library", library.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const pid_t child = fork();
    if (child != 0) return child;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

void RemoveLibrary(const fs::path& library) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(library.string() + suffix);
}

class CommandCrashSafetyTest : public testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        itsDir = fs::temp_directory_path() / ("lm-cli-crash-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(itsDir);
        labelled_image::Write(itsDir);
        std::ofstream(itsDir / "spots.csv") << "track_id,timepoint,x,y,z\n1,1,2,3,1\n1,2,5,7,1\n2,1,1,1,0\n2,2,2,1,0\n";
        std::ofstream(itsDir / "tree.swc") << "1 1 1 1 1 1 -1\n2 3 2 1 1 1 1\n3 3 1 2 1 1 1\n";
        itsBaseline = itsDir / "baseline.lmlib";
        for (const Arguments& step : {Arguments{"import", "image.tif", "--name", "Cells"},
                                      Arguments{"measure", "Cells", "--labels", "labels.tif", "--name", "Nuclei"},
                                      Arguments{"find-objects", "Cells", "--channel", "GFP", "--threshold", "50",
                                                "--name", "Blobs"}})
            ASSERT_EQ(Wait(Start(itsDir, itsBaseline, step)), 0) << step[0];
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(itsDir, ec);
    }

    // A fresh copy of the baseline library.
    fs::path FreshLibrary() const {
        const fs::path library = itsDir / "work.lmlib";
        RemoveLibrary(library);
        fs::copy_file(itsBaseline, library);
        return library;
    }

    fs::path itsDir, itsBaseline;
};

}  // namespace

TEST_F(CommandCrashSafetyTest, KilledCommandsLeaveTheLibraryBeforeOrAfter) {
    const Arguments commands[] = {
        {"import", "image.tif", "--name", "Again", "--calibration", "0.5,0.5,1"},
        {"measure", "Cells", "--labels", "labels.tif", "--name", "Labels"},
        {"find-objects", "Cells", "--channel", "DAPI", "--threshold", "500"},
        {"import-tracks", "Cells", "spots.csv"},
        {"import-lines", "Cells", "tree.swc"},
        {"arithmetic", "colocalise", "Nuclei", "Blobs"},
        {"arithmetic", "merge", "Nuclei", "Blobs"},
        {"join", "Nuclei", "--rows", "0,1"},
        {"delete-objects", "Nuclei", "--rows", "0,2"},
        {"columns", "Nuclei", "--hide", "Mean"},
        {"undo"},
    };
    const std::string before = DumpLibrary(itsBaseline);
    ASSERT_FALSE(before.empty());
    // At least 200 kills in all; each command is killed as often.
    const int kKillsPerCommand = (200 + std::size(commands) - 1) / std::size(commands);
    std::mt19937 random(20240613);
    int kills = 0;
    for (const Arguments& command : commands) {
        const std::string name = command[0] + (command.size() > 1 ? " " + command[1] : "");
        SCOPED_TRACE(name);
        // The whole run: the state after, and how long the command takes here.
        fs::path library = FreshLibrary();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Wait(Start(itsDir, library, command)), 0);
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string after = DumpLibrary(library);
        ASSERT_NE(after, before) << "the command changed nothing";

        // Kill moments spread over the run, half of them in its last third,
        // where the changes are written and committed. A run that ends before
        // its kill shortens the span, so that the kills land inside the runs.
        double spanUs = double(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
        std::uniform_real_distribution<double> anywhere(0.0, 1.0), late(0.66, 1.0);
        int killedBefore = 0, killedAfter = 0, finished = 0;
        for (int round = 0; round < kKillsPerCommand; ++round) {
            library = FreshLibrary();
            const double at = (round % 2 ? late(random) : anywhere(random)) * spanUs;
            const pid_t child = Start(itsDir, library, command);
            usleep(useconds_t(at));
            kill(child, SIGKILL);
            const int status = Wait(child);
            ++kills;
            // The program either died or had already finished sound.
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
            if (WIFEXITED(status)) ++finished, spanUs *= 0.9;

            {
                XSampleDB opened(library, XOpenMode::kOpenExisting);
                ASSERT_EQ(opened.CheckIntegrity(), "ok") << "round " << round;
            }
            const std::string held = DumpLibrary(library);
            ASSERT_TRUE(held == before || held == after) << "round " << round << ": a part of the command is kept";
            if (WIFSIGNALED(status)) (held == before ? killedBefore : killedAfter)++;
        }
        RecordProperty(name, fmt::format("killed before the commit {}, after it {}; finished first {}", killedBefore,
                                         killedAfter, finished));
    }
    EXPECT_GE(kills, 200);
}
