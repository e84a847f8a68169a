#pragma once
// Delivered to the display-strategy manager by another module to add a
// display strategy; the manager takes ownership of it. Copies of the message
// share the strategy, which is handed over once.
#include <memory>

#include "XMeasurementDisplayStrategy.h"
#include "XMessage.h"

class XRegisterMeasurementDisplayStrategyMessage : public XMessage {
public:
    XRegisterMeasurementDisplayStrategyMessage(XSpeaker* speaker, std::unique_ptr<XMeasurementDisplayStrategy> strategy)
        : XMessage(speaker),
          itsStrategy(std::make_shared<std::unique_ptr<XMeasurementDisplayStrategy>>(std::move(strategy))) {}

    // The carried strategy; null once it was taken.
    std::unique_ptr<XMeasurementDisplayStrategy> TakeStrategy() const { return std::move(*itsStrategy); }

    std::unique_ptr<XMessage> Clone() const override {
        return std::make_unique<XRegisterMeasurementDisplayStrategyMessage>(*this);
    }

private:
    std::shared_ptr<std::unique_ptr<XMeasurementDisplayStrategy>> itsStrategy;
};
