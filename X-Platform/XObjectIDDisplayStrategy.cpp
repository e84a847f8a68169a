/*
 * Gives the ID column its numeric value: the object's ID converted to double.
 */
#include "XObjectIDDisplayStrategy.h"

#include "XMeasurementObject.h"

XObjectIDDisplayStrategy::XObjectIDDisplayStrategy() : XMeasurementDisplayStrategy("ID", "ID", false, 15) {}

double XObjectIDDisplayStrategy::GetCellValue(const XMeasurementObject& object, const XColumnPair&) const {
    return static_cast<double>(object.GetID());
}
