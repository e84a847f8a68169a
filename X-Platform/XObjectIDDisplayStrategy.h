#pragma once
// The "ID" column: the object's ID, shown for every session, not summarised.
#include "XMeasurementDisplayStrategy.h"

class XObjectIDDisplayStrategy : public XMeasurementDisplayStrategy {
public:
    XObjectIDDisplayStrategy();

    bool CanSummarize() const override { return false; }
    bool IsAvailable(const XDataMeasurementSession&) const override { return true; }
    double GetCellValue(const XMeasurementObject& object, const XColumnPair& column) const override;
};
