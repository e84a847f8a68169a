#pragma once
// The registry of display strategies, one per process (a static object of
// the module). It starts with the module's 46 strategies in table column
// order; other modules append theirs by delivering an
// XRegisterMeasurementDisplayStrategyMessage to it.
#include <memory>
#include <vector>

#include "XListener.h"
#include "XMeasurementDisplayRegistryProtocol.h"
#include "XMeasurementDisplayStrategy.h"

class XDataMeasurementSession;

// Published in the host data registry as the XMeasurementDisplayRegistryProtocol.
class XMeasurementDisplayStrategyManager : public XListener, public XMeasurementDisplayRegistryProtocol {
public:
    XMeasurementDisplayStrategyManager();
    ~XMeasurementDisplayStrategyManager() override;

    // The module's registry.
    static XMeasurementDisplayStrategyManager& GetManager();

    // Appends the strategy of a registration message; other messages are ignored.
    void HandleMessage(const XMessage& message) override;

    // Every strategy, in list order.
    std::vector<const XMeasurementDisplayStrategy*> GetStrategies() const;
    std::vector<XString> ListMeasurementNames() const override;
    // The strategies whose IsAvailable is true for the session, in list order.
    std::vector<const XMeasurementDisplayStrategy*> GetAvailableStrategies(
        const XDataMeasurementSession& session) const;
    // The first strategy with the measurement name, or null.
    const XMeasurementDisplayStrategy* FindByMeasurementName(const XString& measurementName) const;

private:
    std::vector<std::unique_ptr<XMeasurementDisplayStrategy>> itsStrategies;
};
