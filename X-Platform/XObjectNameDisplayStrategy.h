#pragma once
// The "Name" column: the object's name as text, sorted as text.
#include "XMeasurementDisplayStrategy.h"

class XObjectNameDisplayStrategy : public XMeasurementDisplayStrategy {
public:
    XObjectNameDisplayStrategy();

    bool IsNumeric() const override { return false; }
    bool IsAvailable(const XDataMeasurementSession&) const override { return true; }
    double GetCellValue(const XMeasurementObject& object, const XColumnPair& column) const override;
    XString GetText(const XMeasurementObject& object, const XColumnPair& column) const override;
};
