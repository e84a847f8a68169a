#pragma once
// The row and cell selector of the measurement tables.
#include "WTableMultiRowColumnSelector.h"

class WMeasurementTableMultiSelector : public WTableMultiRowColumnSelector {
public:
    WMeasurementTableMultiSelector() = default;
    ~WMeasurementTableMultiSelector() override = default;

private:
    UInt32 itsReserved = 0;
};
