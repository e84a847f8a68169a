#pragma once
// A measured line: an object whose geometry is a 3D polyline (a polyline or a
// track). Its colour and its polyline's colour are kept the same.
#include "X3DPolyLine.h"
#include "XMeasurementObject.h"

class XLineMeasurementObject : public XMeasurementObject {
public:
    using XMeasurementObject::XMeasurementObject;

    virtual const X3DPolyLine& GetPolyLine() const = 0;
    virtual X3DPolyLine& GetPolyLine() = 0;

protected:
    XLineMeasurementObject(const XLineMeasurementObject&) = default;
};
