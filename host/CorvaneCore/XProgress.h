#pragma once
// Scoped progress of long work. Draws a bar with its message on stderr when
// stderr is a terminal and the work has lasted past the show-delay. Every
// step checks for an interrupt (Ctrl-C): the work then ends with
// XException(kErrInterrupted) and its callers roll back what they started.
#include <atomic>
#include <chrono>
#include <functional>

#include "XString.h"

// Shows the innermost progress once its show-delay has passed (the desktop's
// progress dialog). Its Cancel calls XProgress::RequestInterrupt.
class XProgressDisplay {
public:
    virtual ~XProgressDisplay() = default;
    // Shown or updated; `count` 0 or `indeterminate` means no known end.
    virtual void Show(const XString& message, UInt32 done, UInt32 count, bool indeterminate) = 0;
    // The progress that was shown has ended.
    virtual void Hide() = 0;
};

class XProgress {
public:
    using Clock_t = std::function<std::chrono::steady_clock::time_point()>;

    XProgress(UInt32 count, UInt32 type, UInt32 delayMs, bool flag);
    ~XProgress();
    XProgress(const XProgress&) = delete;
    XProgress& operator=(const XProgress&) = delete;

    void Increment(UInt32 steps = 1);
    void SetMessage(const XString& message);
    void SetProgressIndeterminate();
    void SetCount(UInt32 count) { itsCount = count; }

    UInt32 GetDone() const { return itsDone; }
    UInt32 GetCount() const { return itsCount; }

    // Asks running work to stop at its next step (the SIGINT handler calls it).
    static void RequestInterrupt() { ourInterrupt.store(true); }
    static void ClearInterrupt() { ourInterrupt.store(false); }
    // Throws XException(kErrInterrupted) when an interrupt was requested.
    static void CheckInterrupt();
    // Installs a SIGINT handler that requests an interrupt (a second Ctrl-C ends the process).
    static void InstallInterruptHandler();
    // Where progress is shown instead of stderr (null: stderr when it is a terminal); not owned.
    static void SetDisplay(XProgressDisplay* display);
    // The clock that decides when the show-delay has passed (null: the steady clock); for tests.
    static void SetClock(Clock_t clock);

private:
    void Draw(bool final);

    UInt32 itsCount;
    UInt32 itsDone = 0;
    UInt32 itsDelayMs;
    bool itsIndeterminate = false;
    bool itsDrawn = false;
    bool itsShown = false;
    XString itsMessage;
    std::chrono::steady_clock::time_point itsStart;
    std::chrono::steady_clock::time_point itsLastDraw;
    XProgress* itsOuter;

    static std::atomic<bool> ourInterrupt;
};

// Silences progress drawing for its lifetime.
class XProgressDisabler {
public:
    XProgressDisabler();
    ~XProgressDisabler();
    XProgressDisabler(const XProgressDisabler&) = delete;
    XProgressDisabler& operator=(const XProgressDisabler&) = delete;
};
