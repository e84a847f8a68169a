#pragma once
// Defers a table's adjustment for its lifetime; the table adjusts once when
// the outermost deferral ends, if anything asked for it meanwhile.
#include "WTableWnd.h"

class StDeferTableAdjustment {
public:
    explicit StDeferTableAdjustment(WTableWnd& table) : itsTable(table) { itsTable.DeferAdjustment(); }
    ~StDeferTableAdjustment() { itsTable.ResumeAdjustment(); }
    StDeferTableAdjustment(const StDeferTableAdjustment&) = delete;
    StDeferTableAdjustment& operator=(const StDeferTableAdjustment&) = delete;

private:
    WTableWnd& itsTable;
};
