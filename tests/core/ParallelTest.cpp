// Work spread over threads: every item once, progress on the calling thread
// only, and the failure a loop on one thread would have met rethrown.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ErrorOf.h"
#include "XException.h"
#include "XParallel.h"
#include "XProgress.h"

namespace {
// This sets the thread count for one test and sets it back to 0 when it goes out of scope, even
// after a failed ASSERT.
struct ThreadCount {
    explicit ThreadCount(UInt32 count) { XParallel::SetThreadCount(count); }
    ~ThreadCount() { XParallel::SetThreadCount(0); }
};

TEST(Parallel, EveryItemOnceAndProgressOnTheCallingThread) {
    for (UInt32 threads : {1u, 2u, 5u}) {
        SCOPED_TRACE(threads);
        ThreadCount count(threads);
        EXPECT_EQ(XParallel::GetThreadCount(), threads);
        // The counters are atomic because items run on several threads at once. Each must end at
        // exactly 1.
        std::vector<std::atomic<int>> runs(1000);
        std::vector<size_t> reported;
        const std::thread::id caller = std::this_thread::get_id();
        bool elsewhere = false;
        // The third argument is the progress callback, which is handed the number of items
        // finished so far.
        XParallel::ForEach(
            runs.size(), [&](size_t i) { ++runs[i]; },
            [&](size_t finished) {
                elsewhere |= std::this_thread::get_id() != caller;
                reported.push_back(finished);
            });
        for (const auto& r : runs) ASSERT_EQ(r.load(), 1);
        EXPECT_FALSE(elsewhere);
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), runs.size());
        // Reported counts never go down, and the last one equals the number of items.
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    }
    // With zero items, the body is never called.
    XParallel::ForEach(0, [](size_t) { FAIL() << "no items"; });
}

TEST(Parallel, TheFirstFailingItemIsRethrown) {
    for (UInt32 threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        ThreadCount count(threads);
        std::atomic<size_t> highest{0};
        try {
            XParallel::ForEach(5000, [&](size_t i) {
                size_t seen = highest.load();
                // This compare-exchange loop keeps the highest index started. A failed or spurious
                // exchange reloads seen and tries again while i is still larger.
                while (i > seen && !highest.compare_exchange_weak(seen, i)) {
                }
                // Three items fail. ForEach rethrows 300, the failure a single-threaded loop meets
                // first, even if 301 or 2000 failed earlier on another thread.
                if (i == 300 || i == 301 || i == 2000) throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            // Items 301 and 2000 may have failed too, on other threads.
            EXPECT_STREQ(e.what(), "300");
        }
        // With one thread, highest stays at 300, so no item after the failing one began.
        if (threads == 1) EXPECT_EQ(highest.load(), 300u) << "one thread stops at the failure";
    }
}

TEST(Parallel, CtrlCHeardByTheProgressStopsEveryThread) {
    ThreadCount count(3);
    std::atomic<size_t> started{0};
    XProgress progress(100000, 3, 2000, false);
    EXPECT_EQ(ErrorOf([&] {
                  XParallel::ForEach(
                      100000,
                      [&](size_t i) {
                          ++started;
                          // Item 50 requests an interrupt. The 20 µs sleep per item keeps the
                          // 100000 items from all finishing before the progress, updated on the
                          // calling thread, hears it and ForEach ends with kErrInterrupted.
                          if (i == 50) XProgress::RequestInterrupt();
                          std::this_thread::sleep_for(std::chrono::microseconds(20));
                      },
                      [&](size_t finished) { progress.Increment(UInt32(finished - progress.GetDone())); });
              }),
              kErrInterrupted);
    // The interrupt request is static, so it is cleared here and does not stop later tests.
    XProgress::ClearInterrupt();
    EXPECT_LT(started.load(), 100000u);
}
}  // namespace
