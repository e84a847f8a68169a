#pragma once
// Scoped read access to a sample of the library. The sample is shared and
// read-only; repeated reads of an unchanged sample come from the cache.
#include <fmt/format.h>
#include <memory>

#include "XException.h"
#include "XSampleDB.h"

template <class T = XDataSample>
class XDBGetSample {
public:
    // XException kErrNoSuchSample for a missing ID, kErrWrongSampleClass
    // (2210) when the sample is not a T. `resolveMode` is accepted for the
    // host's signature; every sample is resident.
    explicit XDBGetSample(UInt32 id, UInt32 resolveMode = 0, XSampleDB* db = nullptr)
        : itsSample(XResolveDB(db).GetSample(id)), itsTyped(dynamic_cast<const T*>(itsSample.get())) {
        if (!itsTyped)
            throw XException(kErrWrongSampleClass, XString(fmt::format("sample {} is a {}", id,
                                                                       itsSample->GetVersion().GetClass())));
    }

    const T* operator->() const { return itsTyped; }
    const T& operator*() const { return *itsTyped; }
    const T* Get() const { return itsTyped; }
    UInt32 GetID() const { return itsTyped->GetID(); }

private:
    std::shared_ptr<const XDataSample> itsSample;
    const T* itsTyped;
};
