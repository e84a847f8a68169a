/*
 * Shows the object's name as text in the Name column. The numeric cell value is always NaN because
 * the column is not numeric.
 */
#include "XObjectNameDisplayStrategy.h"

#include <limits>

#include "XMeasurementObject.h"

XObjectNameDisplayStrategy::XObjectNameDisplayStrategy() : XMeasurementDisplayStrategy("Name", "Name", false, 15) {}

double XObjectNameDisplayStrategy::GetCellValue(const XMeasurementObject&, const XColumnPair&) const {
    return std::numeric_limits<double>::quiet_NaN();
}

XString XObjectNameDisplayStrategy::GetText(const XMeasurementObject& object, const XColumnPair&) const {
    return object.GetName();
}
