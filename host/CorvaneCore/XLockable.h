#pragma once
// Data that is locked while it is read or written. Subclasses make deferred
// data resident in FetchData and may check or prepare their memory when locked.
#include <functional>
#include <mutex>

#include "XTypes.h"

enum XLockMode : UInt32 { kLockRead = 1, kLockReadWrite = 2 };

class XLockable {
public:
    virtual ~XLockable() = default;
    using DataFetcher = std::function<void(XLockable&)>;
    virtual void SetDataFetcher(DataFetcher fetcher) { itsFetcher = std::move(fetcher); }
    virtual void FetchData() {
        if (itsFetcher) {
            auto fetcher = std::move(itsFetcher);
            itsFetcher = nullptr;
            fetcher(*this);
        }
    }
    virtual void LockFor(UInt32 mode) {
        FetchData();
        itsMutex.lock();
    }
    virtual void UnlockFor(UInt32 mode) { itsMutex.unlock(); }

private:
    DataFetcher itsFetcher;
    std::recursive_mutex itsMutex;
};

// Holds a lockable locked for its lifetime.
class XLock {
public:
    XLock(XLockable& lockable, UInt32 mode) : itsLockable(lockable), itsMode(mode) { itsLockable.LockFor(mode); }
    ~XLock() { itsLockable.UnlockFor(itsMode); }
    XLock(const XLock&) = delete;
    XLock& operator=(const XLock&) = delete;

private:
    XLockable& itsLockable;
    UInt32 itsMode;
};
