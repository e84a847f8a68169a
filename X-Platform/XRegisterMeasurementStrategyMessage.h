#pragma once
// Spoken by another module to add a strategy to the measurement strategy
// registry. The message owns the strategy until the registry takes it; its
// clones share that ownership, so the strategy is freed once whether the
// message is cloned, queued, delivered or never delivered.
#include <memory>

#include "XMessage.h"
#include "XMeasurementStrategy.h"

class XRegisterMeasurementStrategyMessage : public XMessage {
public:
    XRegisterMeasurementStrategyMessage(XSpeaker* speaker, std::unique_ptr<XMeasurementStrategy> strategy)
        : XMessage(speaker),
          itsStrategy(std::make_shared<std::unique_ptr<XMeasurementStrategy>>(std::move(strategy))) {}

    // The strategy, until someone took it; null after.
    XMeasurementStrategy* GetStrategy() const { return itsStrategy->get(); }
    // Hands the strategy over; the first taker gets it, later ones null.
    std::unique_ptr<XMeasurementStrategy> TakeStrategy() const { return std::move(*itsStrategy); }
    std::unique_ptr<XMessage> Clone() const override {
        return std::make_unique<XRegisterMeasurementStrategyMessage>(*this);
    }

private:
    std::shared_ptr<std::unique_ptr<XMeasurementStrategy>> itsStrategy;
};
