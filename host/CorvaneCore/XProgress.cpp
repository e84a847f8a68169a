/*
 * Scoped progress objects form a stack on each thread through gInnermost and itsOuter: the
 * constructor pushes and the destructor pops, so they must end in reverse order of creation on
 * their thread. Increment counts steps and checks for an interrupt. Only the innermost progress on
 * a non-helper thread goes on to show, either through the installed display or by redrawing a
 * stderr line at most every 100 ms. The SIGINT handler only sets the shared interrupt flag, which
 * the next step turns into an exception.
 */
#include "XProgress.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "XException.h"
#include "XParallel.h"

std::atomic<bool> XProgress::ourInterrupt{false};

namespace {
// Each thread nests its own progress; only the thread that started parallel work draws.
thread_local XProgress* gInnermost = nullptr;
std::atomic<int> gDisabled{0};
XProgressDisplay* gDisplay = nullptr;
XProgress::Clock_t gClock;

std::chrono::steady_clock::time_point Now() { return gClock ? gClock() : std::chrono::steady_clock::now(); }

// The first Ctrl-C asks the work to stop cleanly; a second one ends the process.
void OnInterrupt(int) {
    static std::atomic<int> count{0};
    // The count persists across calls, so the first Ctrl-C only sets the flag; _exit is used
    // because it may be called from a signal handler.
    if (++count > 1) _exit(130);
    XProgress::RequestInterrupt();
}
}  // namespace

XProgress::XProgress(UInt32 count, UInt32 /*type*/, UInt32 delayMs, bool /*flag*/)
    : itsCount(count), itsDelayMs(delayMs), itsStart(Now()),
      itsLastDraw(itsStart), itsOuter(gInnermost) {
    gInnermost = this;
}

XProgress::~XProgress() {
    // Hide runs before the clearing Draw, and each happens only if this progress was shown or
    // drawn.
    if (itsShown && gDisplay) gDisplay->Hide();
    if (itsDrawn) Draw(true);
    gInnermost = itsOuter;
}

void XProgress::CheckInterrupt() {
    if (ourInterrupt.load()) throw XException(kErrInterrupted);
}

void XProgress::InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void XProgress::SetDisplay(XProgressDisplay* display) { gDisplay = display; }

void XProgress::SetClock(Clock_t clock) { gClock = std::move(clock); }

void XProgress::Increment(UInt32 steps) {
    itsDone += steps;
    // The check comes before the drawing filters, so helper threads and outer progresses still
    // stop on Ctrl-C.
    CheckInterrupt();
    if (gDisabled || gInnermost != this || XParallel::IsHelperThread()) return;
    auto now = Now();
    if (now - itsStart < std::chrono::milliseconds(itsDelayMs)) return;
    if (gDisplay) {
        itsShown = true;
        gDisplay->Show(itsMessage, itsDone, itsCount, itsIndeterminate);
        CheckInterrupt();  // the user may have cancelled while it was shown
        return;
    }
    if (itsDrawn && now - itsLastDraw < std::chrono::milliseconds(100)) return;
    itsLastDraw = now;
    Draw(false);
}

void XProgress::SetMessage(const XString& message) { itsMessage = message; }

void XProgress::SetProgressIndeterminate() { itsIndeterminate = true; }

void XProgress::Draw(bool final) {
    static const bool ourTerminal = isatty(STDERR_FILENO) != 0;
    if (!ourTerminal || gDisabled) return;
    if (final) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        return;
    }
    itsDrawn = true;
    std::string message = itsMessage.ToUTF8();
    if (itsIndeterminate || itsCount == 0) {
        static const char kSpinner[] = "|/-\\";
        std::fprintf(stderr, "\r\033[K%s %c", message.c_str(), kSpinner[itsDone % 4]);
    } else {
        const int width = 30;
        // Example: 7 done of 20 gives fraction 0.35, 10 of 30 marks and "35%"; the cap keeps a
        // count overrun at a full bar.
        double fraction = std::min(1.0, double(itsDone) / itsCount);
        int filled = static_cast<int>(fraction * width);
        std::fprintf(stderr, "\r\033[K%s [%.*s%*s] %3d%%", message.c_str(), filled,
                     "##############################", width - filled, "", static_cast<int>(fraction * 100));
    }
    std::fflush(stderr);
}

XProgressDisabler::XProgressDisabler() { ++gDisabled; }
XProgressDisabler::~XProgressDisabler() { --gDisabled; }
