#pragma once
// Spoken by another module to add a strategy to the measurement strategy
// registry. The registry takes ownership of the strategy when it receives it.
#include "XMessage.h"

class XMeasurementStrategy;

class XRegisterMeasurementStrategyMessage : public XMessage {
public:
    XRegisterMeasurementStrategyMessage(XSpeaker* speaker, XMeasurementStrategy* strategy)
        : XMessage(speaker), itsStrategy(strategy) {}

    XMeasurementStrategy* GetStrategy() const { return itsStrategy; }
    std::unique_ptr<XMessage> Clone() const override {
        return std::make_unique<XRegisterMeasurementStrategyMessage>(*this);
    }

private:
    XMeasurementStrategy* itsStrategy;
};
