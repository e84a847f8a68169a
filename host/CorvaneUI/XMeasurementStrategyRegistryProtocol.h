#pragma once
// The process-wide registry of measurement strategies, as the module
// publishes it in the host data registry.
#include <vector>

#include "XMeasurementStrategyProtocol.h"
#include "XRegistryProtocol.h"

class XMeasurementStrategyRegistryProtocol : public virtual XRegistryProtocol {
public:
    static constexpr const char* kProtocolName = "MeasurementStrategyRegistry";

    // Every listed strategy, in list order. The registry keeps them alive.
    virtual std::vector<XMeasurementStrategyProtocol*> ListStrategies() const = 0;
};
