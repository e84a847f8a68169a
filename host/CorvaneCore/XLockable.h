#pragma once
// Data that is locked while it is read or written. Subclasses make deferred
// data resident in FetchData and may check or prepare their memory when locked.
#include <functional>
#include <mutex>

#include "XTypes.h"

enum XLockMode : UInt32 { kLockRead = 1, kLockReadWrite = 2 };

class XLockable {
public:
    XLockable() = default;
    // A copy has its own lock and no pending fetch of its own.
    XLockable(const XLockable&) {}
    XLockable& operator=(const XLockable&) { return *this; }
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
    // Locking is allowed on data held const: it guards access, it does not change the data.
    virtual void LockFor(UInt32 mode) const { itsMutex.lock(); }
    virtual void UnlockFor(UInt32 mode) const { itsMutex.unlock(); }

private:
    DataFetcher itsFetcher;
    mutable std::recursive_mutex itsMutex;
};

// Holds a lockable locked for its lifetime.
class XLock {
public:
    XLock(const XLockable& lockable, UInt32 mode) : itsLockable(lockable), itsMode(mode) { itsLockable.LockFor(mode); }
    ~XLock() { itsLockable.UnlockFor(itsMode); }
    XLock(const XLock&) = delete;
    XLock& operator=(const XLock&) = delete;

private:
    const XLockable& itsLockable;
    UInt32 itsMode;
};
