#pragma once
// The process-wide registry through which the application and its modules
// publish shared objects to one another, typed by interface. Each interface
// (a class deriving virtually from XRegistryProtocol) names its entry with a
// stable `static constexpr const char* kProtocolName`; at most one object is
// published under a name. Lookups check the object's type with dynamic_cast,
// so a wrong type is never handed out, whichever library published it.
#include "XRegistryProtocol.h"

class XDataRegistry {
public:
    // Publishes `object` as the T of the process (null withdraws). Answers
    // what was published before, so that it can be restored with Withdraw.
    template <class T>
    static T* Publish(T* object) {
        return dynamic_cast<T*>(Exchange(T::kProtocolName, object));
    }
    // The published T, or null when none is or the published object is no T.
    template <class T>
    static T* Find() {
        return dynamic_cast<T*>(Get(T::kProtocolName));
    }
    // Withdraws `object` when it is the published T, putting `previous` back.
    template <class T>
    static void Withdraw(T* object, T* previous = nullptr) {
        if (object && Get(T::kProtocolName) == static_cast<XRegistryProtocol*>(object))
            Exchange(T::kProtocolName, previous);
    }

private:
    static XRegistryProtocol* Exchange(const char* name, XRegistryProtocol* object);
    static XRegistryProtocol* Get(const char* name);
};
