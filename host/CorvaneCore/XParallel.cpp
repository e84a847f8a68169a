/*
 * Runs a function over the indices 0 to count-1, on the calling thread plus helper threads that
 * take indices from one shared atomic counter. The lowest failing index decides which exception is
 * rethrown after all helpers have joined, and items at or after it are not started. Progress is
 * reported only from the calling thread.
 */
#include "XParallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {
std::atomic<UInt32> ourThreadCount{0};
thread_local bool tHelper = false;
}  // namespace

UInt32 XParallel::GetThreadCount() {
    // Zero means no count was set, and hardware_concurrency may itself answer 0, hence the floor
    // of 1.
    if (UInt32 count = ourThreadCount.load()) return count;
    return std::max(1u, std::thread::hardware_concurrency());
}

void XParallel::SetThreadCount(UInt32 count) { ourThreadCount.store(count); }

bool XParallel::IsHelperThread() { return tHelper; }

void XParallel::ForEach(size_t count, const std::function<void(size_t)>& work,
                        const std::function<void(size_t)>& progress) {
    const size_t threads = std::min<size_t>(GetThreadCount(), count);
    // With one thread, or at most one item, items run in order inline, and an exception from work
    // or progress escapes at once.
    if (threads <= 1) {
        for (size_t i = 0; i < count; ++i) {
            work(i);
            if (progress) progress(i + 1);
        }
        return;
    }
    std::atomic<size_t> next{0}, finished{0};
    // Items from `stop` on are not started: it falls to the first failed item.
    std::atomic<size_t> stop{count};
    std::mutex failureMutex;
    size_t failedItem = count;
    std::exception_ptr failure;
    auto fail = [&](size_t item, std::exception_ptr error) {
        std::lock_guard lock(failureMutex);
        // Keeps the lowest failed index, so the exception rethrown does not depend on which thread
        // failed first in time.
        if (item < failedItem) failedItem = item, failure = std::move(error);
        size_t current = stop.load();
        // Lowers stop to the failed index unless another failure already set it lower; the loop
        // retries when another thread changed stop meanwhile.
        while (item < current && !stop.compare_exchange_weak(current, item)) {
        }
    };
    auto take = [&](size_t& item) {
        item = next.fetch_add(1);
        // Indices at or past stop are dropped. Example: if item 7 fails, items 8 and on are
        // skipped, while items below 7 that were already taken still run.
        return item < stop.load();
    };
    auto run = [&](size_t item) {
        try {
            work(item);
        } catch (...) {
            fail(item, std::current_exception());
        }
        ++finished;
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(threads - 1);
        for (size_t h = 1; h < threads; ++h)
            helpers.emplace_back([&] {
                tHelper = true;
                for (size_t item; take(item);) run(item);
            });
        size_t reported = 0;
        try {
            for (size_t item; take(item);) {
                run(item);
                // Reports only while no item has failed; finished counts the items done by all
                // threads, so the value can jump by several at once.
                if (progress && stop.load() == count) progress(reported = finished.load());
            }
        } catch (...) {
            // The progress heard Ctrl-C: no further item starts.
            fail(0, std::current_exception());
        }
        // The helpers capture locals by reference, so they must be joined here, before those
        // locals go out of scope.
        helpers.clear();  // joins
        // The helpers may finish items after the caller's last report, so a successful run that
        // last reported fewer than count ends with progress(count).
        if (!failure && progress && reported != count) progress(count);
    }
    if (failure) std::rethrow_exception(failure);
}
