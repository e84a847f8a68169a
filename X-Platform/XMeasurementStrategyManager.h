#pragma once
// The process-wide registry of measurement strategies: the module's nine,
// plus those other modules register by message. Published in the host data
// registry as the XMeasurementStrategyRegistryProtocol; listens to the
// application message centre.
#include <map>
#include <memory>
#include <vector>

#include "XListener.h"
#include "XMeasurementStrategyRegistryProtocol.h"
#include "XMeasurementStrategy.h"

class XDataMeasurementSession;
class XEditLineFeedbackMessage;

class XMeasurementStrategyManager : public XListener, public XMeasurementStrategyRegistryProtocol {
public:
    // Makes the nine strategies, publishes the registry and subscribes to the
    // application message centre.
    XMeasurementStrategyManager();
    ~XMeasurementStrategyManager() override;

    // The module's registry (the one it publishes in the host data registry).
    static XMeasurementStrategyManager& GetManager();

    // The strategies supporting any of the source-data flags, in list order.
    std::vector<XMeasurementStrategy*> GetStrategies(UInt32 flags) const;
    // Every listed strategy, in list order.
    std::vector<XMeasurementStrategy*> GetAllStrategies() const;
    std::vector<XMeasurementStrategyProtocol*> ListStrategies() const override;
    // Takes the first strategy with the ID out of the list. The strategy is
    // kept alive (it may still be in use) and destroyed with the registry.
    void RemoveStrategy(UInt32 id);
    // Appends a strategy, taking ownership.
    void AddStrategy(std::unique_ptr<XMeasurementStrategy> strategy);

    // Measurement names that re-measuring maps to the strategy ID that writes them.
    static std::map<XString, UInt32> GetMeasurementNameMap();
    // The strategies that wrote the values of the session's object with the ID:
    // each measurement name the object holds a value under is mapped to a
    // strategy ID; the first listed strategy of each ID is returned, in list
    // order. XException 11779 when an ID has no listed strategy.
    std::vector<XMeasurementStrategy*> GetStrategiesUsedBy(SInt32 objectID,
                                                           const XDataMeasurementSession& session) const;

    void HandleMessage(const XMessage& message) override;

    // Measures a clone of an edited object again with the strategies that
    // measured it and replaces the session's object by it.
    void RemeasureEditedObject(const XEditLineFeedbackMessage& message);

private:
    std::vector<std::unique_ptr<XMeasurementStrategy>> itsStrategies;
    // Strategies removed from the list: not destroyed while others may hold them.
    std::vector<std::unique_ptr<XMeasurementStrategy>> itsRemoved;
    // The registry published before this one, put back when this one goes.
    XMeasurementStrategyRegistryProtocol* itsPublishedBefore = nullptr;
};
