/*
 * Locks a selector's change announcements while in scope; locks nest through a counter, so
 * announcements resume only once the last lock is gone.
 */
#pragma once
// Silences a selector's change announcements for its lifetime.
#include "WTableMultiRowColumnSelector.h"

class WTableSelectorChangedLock {
public:
    explicit WTableSelectorChangedLock(WTableMultiRowColumnSelector& selector) : itsSelector(selector) {
        itsSelector.LockNotifications();
    }
    ~WTableSelectorChangedLock() { itsSelector.UnlockNotifications(); }
    WTableSelectorChangedLock(const WTableSelectorChangedLock&) = delete;
    WTableSelectorChangedLock& operator=(const WTableSelectorChangedLock&) = delete;

private:
    WTableMultiRowColumnSelector& itsSelector;
};
