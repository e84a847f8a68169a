#pragma once
// One named undo step and one transaction: every change made to the library
// while it lives (samples added, deleted, detached, committed; sample
// preferences) is committed together by Commit and undone together by
// XSampleDB::Undo. Destroyed without Commit, it rolls everything back and
// the library is exactly as before. Nested steps join the outermost.
#include "XSampleDB.h"

class XUndoSample {
public:
    explicit XUndoSample(const XString& name, XSampleDB* db = nullptr);
    ~XUndoSample();
    XUndoSample(const XUndoSample&) = delete;
    XUndoSample& operator=(const XUndoSample&) = delete;

    void Commit();
    const XString& GetName() const { return itsName; }

private:
    XSampleDB& itsDB;
    XString itsName;
    bool itsOpen = true;
};
