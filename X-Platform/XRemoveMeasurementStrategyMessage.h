#pragma once
// Spoken by another module to take the strategy with an ID out of the
// measurement strategy registry.
#include "XMessage.h"
#include "XTypes.h"

class XRemoveMeasurementStrategyMessage : public XMessage {
public:
    XRemoveMeasurementStrategyMessage(XSpeaker* speaker, UInt32 strategyID)
        : XMessage(speaker), itsStrategyID(strategyID) {}

    UInt32 GetStrategyID() const { return itsStrategyID; }
    std::unique_ptr<XMessage> Clone() const override {
        return std::make_unique<XRemoveMeasurementStrategyMessage>(*this);
    }

private:
    UInt32 itsStrategyID;
};
