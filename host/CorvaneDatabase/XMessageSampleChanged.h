/*
 * Carries the ID of a sample whose committed change is being announced, and treats another pending
 * message as mergeable with it when both report the same sample from the same speaker.
 */
#pragma once
// Spoken by the sample library after a change to a sample was committed.
#include <memory>

#include "XMessage.h"
#include "XTypes.h"

class XMessageSampleChanged : public XMessage {
public:
    XMessageSampleChanged(XSpeaker* speaker, UInt32 sampleID) : XMessage(speaker), itsSampleID(sampleID) {}
    UInt32 GetSampleID() const { return itsSampleID; }
    bool ShouldCoalesceQueueMessage(const XMessage& other) const override {
        // Any other message class fails this cast, so it never merges with this one, even with an
        // equal ID.
        auto* same = dynamic_cast<const XMessageSampleChanged*>(&other);
        return same && same->GetSpeaker() == GetSpeaker() && same->itsSampleID == itsSampleID;
    }
    std::unique_ptr<XMessage> Clone() const override { return std::make_unique<XMessageSampleChanged>(*this); }

private:
    UInt32 itsSampleID;
};
