#pragma once
// Scoped write access to a sample of the library: a private working copy.
// Commit stores it in one transaction (joining an open XUndoSample) and
// publishes it; an accessor destroyed without Commit changes nothing.
#include <fmt/format.h>
#include <memory>

#include "XException.h"
#include "XSampleDB.h"

template <class T = XDataSample>
class XDBGetMutableSample {
public:
    // Same failures as XDBGetSample: no such sample, 2210 for another class.
    explicit XDBGetMutableSample(UInt32 id, UInt32 resolveMode = 0, XSampleDB* db = nullptr)
        : itsDB(XResolveDB(db)), itsID(id) {
        Load();
    }

    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }
    // After a Commit the next use starts from a fresh copy of what was stored.
    T* Get() {
        if (!itsSample) Load();
        return itsTyped;
    }
    UInt32 GetID() const { return itsID; }

    void Commit() {
        if (!itsSample) return;  // nothing changed since the last Commit
        itsDB.CommitSample(itsID, std::move(itsSample));
        itsTyped = nullptr;
    }

private:
    void Load() {
        std::unique_ptr<XDataSample> sample = itsDB.LoadWorkingCopy(itsID);
        T* typed = dynamic_cast<T*>(sample.get());
        if (!typed)
            throw XException(kErrWrongSampleClass, XString(fmt::format("sample {} is a {}", itsID,
                                                                       sample->GetVersion().GetClass())));
        itsSample = std::move(sample);
        itsTyped = typed;
    }

    XSampleDB& itsDB;
    UInt32 itsID;
    std::unique_ptr<XDataSample> itsSample;
    T* itsTyped = nullptr;
};
