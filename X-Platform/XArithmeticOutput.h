#pragma once
// One output session of an arithmetic operation while it is being filled:
// the new session and its own object counter, starting at 1. Every object
// placed into it takes the counter's value as its ID, so the objects of each
// output are numbered 1, 2, 3 ... in the order they were added.
#include <memory>

#include "XDataMeasurementSession.h"

class XArithmeticOutput {
public:
    explicit XArithmeticOutput(const XString& name);

    // Adds a copy of the object with the next ID; everything else is kept.
    void AddCopy(const XMeasurementObject& object);
    // Gives the object the next ID and adds a copy of it.
    void Add(XMeasurementObject& object);
    // The ID the next object will take.
    UInt32 GetNextID() const { return itsNextID; }

    const XDataMeasurementSession& GetSession() const { return *itsSession; }
    // Hands the session over for storing.
    std::unique_ptr<XDataMeasurementSession> Release() { return std::move(itsSession); }

private:
    std::unique_ptr<XDataMeasurementSession> itsSession;
    UInt32 itsNextID = 1;
};
