// A writer killed at random moments never leaves a damaged library or a
// half-made change: after each kill the file opens, SQLite finds it sound,
// and it holds exactly the state before or after the commit in flight.
#include <csignal>
#include <fcntl.h>
#include <fmt/format.h>
#include <random>
#include <sys/wait.h>

#include "LibraryFixture.h"
#include "XDBGetMutableSample.h"
#include "XDataFolder.h"
#include "XUndoSample.h"

namespace {

struct Ids {
    UInt32 a, b, folder;
};

// The child: each step sets both numbers to k, adds child "n<k>" and drops
// the oldest child beyond 20, all in one undo step; then reports k.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& path, Ids ids, UInt32 from, int reportFd) {
    try {
        XSampleDB library(path);
        for (UInt32 k = from + 1;; ++k) {
            XUndoSample step("Step", &library);
            for (UInt32 id : {ids.a, ids.b}) {
                XDBGetMutableSample<XDataFloat> number(id, 0, &library);
                number->SetValue(k);
                number.Commit();
            }
            library.AddSample(std::make_unique<XDataFloat>(XString(fmt::format("n{}", k)), k), ids.folder, -1, 1);
            std::vector<UInt32> children = library.GetChildren(ids.folder);
            if (children.size() > 20) library.DeleteSample(children.front());
            step.Commit();
            if (write(reportFd, &k, sizeof k) != sizeof k) _exit(4);
        }
    } catch (...) {
        _exit(3);
    }
}

// The step the library holds, after checking that it is one whole step.
UInt32 CheckedStep(const std::filesystem::path& path, Ids ids) {
    XSampleDB library(path, XOpenMode::kOpenExisting);
    EXPECT_EQ(library.CheckIntegrity(), "ok");
    double a = XDBGetSample<XDataFloat>(ids.a, 0, &library)->GetValue();
    double b = XDBGetSample<XDataFloat>(ids.b, 0, &library)->GetValue();
    EXPECT_EQ(a, b);
    std::vector<UInt32> children = library.GetChildren(ids.folder);
    auto k = static_cast<UInt32>(a);
    EXPECT_EQ(children.size(), std::min<size_t>(k, 20));
    if (k > 0 && !children.empty()) {
        EXPECT_EQ(library.GetSampleName(children.back()), fmt::format("n{}", k));
        EXPECT_EQ(library.GetSampleName(children.front()), fmt::format("n{}", k > 20 ? k - 19 : 1));
    }
    return k;
}

}  // namespace

TEST_F(LibraryTest, KilledWriterLeavesTheStateBeforeOrAfterOneCommit) {
    Ids ids{AddFloat("a", 0), AddFloat("b", 0), 0};
    ids.folder = DB().AddSample(std::make_unique<XDataFolder>("steps"), 0, -1, 1);
    XSampleDB::CloseDefault();  // the writer has the file to itself

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 5000);
    UInt32 committed = 0;
    const int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            WriteUntilKilled(itsPath, ids, committed, pipeFds[1]);
        }
        close(pipeFds[1]);
        // Once the writer is at work (its first step reported), kill it a random moment later.
        UInt32 reported = committed, k;
        if (read(pipeFds[0], &k, sizeof k) == sizeof k) reported = k;
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        while (read(pipeFds[0], &k, sizeof k) == sizeof k) reported = k;
        close(pipeFds[0]);

        UInt32 held = CheckedStep(itsPath, ids);
        // A reported step was committed durably; the one in flight may or may not be.
        ASSERT_TRUE(held == reported || held == reported + 1)
            << "round " << round << ": holds " << held << ", reported " << reported;
        ASSERT_GT(held, committed) << "round " << round << ": the writer made no step";
        committed = held;
    }
    EXPECT_GE(committed, static_cast<UInt32>(kRounds));
    EXPECT_GT(committed, 20u);  // so the oldest children were dropped too
}
