// Reads a whole object (version word, then fields) of whatever registered
// class the bytes name, as the library does with a stored sample. The first
// byte chooses the class's reader (even) or its constructing reader (odd).
#include <cmath>

#include "RoundTrip.h"
#include "XLineMeasurementObject.h"
#include "XMeasurementObject.h"
#include "XClassRegistry.h"
#include "XStorable.h"

namespace {
// Reading the values back by key finds what the object holds.
void CheckValues(const XMeasurementObject& object) {
    for (const XString& name : object.GetMeasurementNames()) (void)object.GetValue(name, kEmptyString);
    (void)object.GetColour();
    (void)object.GetSourceDataType();
    if (const auto* line = dynamic_cast<const XLineMeasurementObject*>(&object)) (void)line->GetPolyLine().GetNodeCount();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzHost();
    if (size == 0) return 0;
    const bool constructing = data[0] & 1;
    XMemoryStream in(data + 1, size - 1);
    std::unique_ptr<XStorable> object;
    try {
        if (constructing) {
            const XVersion version = in.ReadVersion();
            object = XClassRegistry::Get().ConstructObject(in, version, 0);
        } else {
            object = in.ReadObject(0);
        }
    } catch (const XException&) {
        return 0;
    }
    FuzzCheck(object != nullptr, "a reader answered no object");
    (void)object->GetStreamUsage();
    if (const auto* measured = dynamic_cast<const XMeasurementObject*>(object.get())) CheckValues(*measured);

    CheckRoundTrip([&](XStream& out) { out.WriteObject(*object, 0); },
                   [](XStream& in, XStream& out) { out.WriteObject(*in.ReadObject(0), 0); });
    if (std::unique_ptr<XStorable> clone = object->Clone()) {
        XMemoryStream a, b;
        a.WriteObject(*object, 0);
        b.WriteObject(*clone, 0);
        FuzzCheck(a.GetBuffer() == b.GetBuffer(), "a clone writes other bytes");
    }
    return 0;
}
