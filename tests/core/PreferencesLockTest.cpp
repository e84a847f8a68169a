// Two programs writing the user's preferences at the same time lose none of
// each other's entries.
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "XUserPrefsSaver.h"

TEST(Preferences, ConcurrentWritersFromTwoProcessesKeepEveryEntry) {
    constexpr int kEntries = 60;
    const XString section("Concurrent Writers");
    auto write = [&](const char* who) {
        XUserPrefsSaver prefs;
        // Each process writes 60 keys of its own into one shared section, "parent N" or "child N",
        // so a lost update shows up as a key that is missing.
        for (int i = 0; i < kEntries; ++i) prefs.Write32(section, XString(std::string(who) + std::to_string(i)), UInt32(i));
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, with 0 on success or 2 on a throw, so it never returns into
    // the test runner and runs no atexit handlers in its copy.
    if (child == 0) {
        try {
            write("child ");
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    write("parent ");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    XUserPrefsSaver prefs;
    int missing = 0;
    for (const char* who : {"parent ", "child "})
        for (int i = 0; i < kEntries; ++i)
            if (prefs.Read32(section, XString(std::string(who) + std::to_string(i)), 999) != UInt32(i)) ++missing;
    EXPECT_EQ(missing, 0);
}
