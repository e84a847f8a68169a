/*
 * Measures time for the benchmarks. ProcessorSeconds reads this process's CPU clock. RunChild
 * forks, execs a program with its stdout sent to /dev/null, waits for it and reports its wall
 * time, its processor time and its peak resident memory.
 */
#include "XBenchTiming.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "XException.h"
#include "XString.h"

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

XChildRun RunChild(const std::vector<std::string>& args) {
    using Clock = std::chrono::steady_clock;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // All of these throw: a failed fork, a wait error, a death by signal, or a nonzero exit,
    // including the child's 127 when freopen or exec fails.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        throw XException(kErrBadArgument, XString("the command failed: " + line));
    }
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); };
    // ru_maxrss counts kilobytes on Linux, hence the factor 1024; the processor time is the
    // child's user time plus its system time.
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime), UInt64(usage.ru_maxrss) * 1024};
}
