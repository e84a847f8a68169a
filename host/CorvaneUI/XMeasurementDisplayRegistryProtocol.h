#pragma once
// The process-wide registry of display strategies (how each measurement is
// shown in the tables), as the module publishes it in the host data registry.
#include <vector>

#include "XRegistryProtocol.h"
#include "XString.h"

class XMeasurementDisplayRegistryProtocol : public virtual XRegistryProtocol {
public:
    static constexpr const char* kProtocolName = "MeasurementDisplayRegistry";

    // The measurement names that have a display strategy, in list order.
    virtual std::vector<XString> ListMeasurementNames() const = 0;
};
