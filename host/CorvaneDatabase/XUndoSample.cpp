#include "XUndoSample.h"

XUndoSample::XUndoSample(const XString& name, XSampleDB* db) : itsDB(XResolveDB(db)), itsName(name) {
    itsDB.BeginUndoStep(name);
}

XUndoSample::~XUndoSample() {
    if (itsOpen) itsDB.RollbackUndoStep();
}

void XUndoSample::Commit() {
    if (!itsOpen) return;
    // The library finishes the step either way: committed, or rolled back and thrown.
    itsOpen = false;
    itsDB.CommitUndoStep();
}
