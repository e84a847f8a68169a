#pragma once
// Small measured objects for tests: a region of a 2 x 2 x 1 box and a
// two-node polyline, each with the given values.
#include <cmath>
#include <limits>
#include <vector>

#include "X3DPolyLine.h"
#include "X3DRegion.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"

namespace measured_objects {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One value of an object: (measurement name, channel name, value); NaN is left unset.
struct Value {
    const char* measurement;
    const char* channel;
    double value;
};

inline void SetValues(XMeasurementObject& object, const std::vector<Value>& values) {
    for (const Value& v : values)
        if (!std::isnan(v.value)) object.SetValue(v.value, v.measurement, v.channel);
}

inline XRegionMeasurementObject Region(SInt32 id, const XString& name, const std::vector<Value>& values = {}) {
    XRegionMeasurementObject object(id, name, X3DRegion(X3DRect(0, 0, 0, 2, 2, 1)));
    SetValues(object, values);
    return object;
}

inline XPolyLineMeasurementObject PolyLine(SInt32 id, const XString& name, const std::vector<Value>& values = {}) {
    X3DPolyLine line;
    line.AddNode(X3DPoint(0, 0, 0));
    line.AddNode(X3DPoint(0, 0, 1));
    XPolyLineMeasurementObject object(id, name, line);
    SetValues(object, values);
    return object;
}

}  // namespace measured_objects
