#pragma once
// Spoken by the sample library after a sample was taken out of the tree
// (detached or deleted); carries the parent it was detached from (0: the top).
#include <memory>

#include "XMessage.h"
#include "XTypes.h"

class XMessageSampleDetached : public XMessage {
public:
    XMessageSampleDetached(XSpeaker* speaker, UInt32 sampleID, UInt32 formerParent)
        : XMessage(speaker), itsSampleID(sampleID), itsFormerParent(formerParent) {}
    UInt32 GetSampleID() const { return itsSampleID; }
    UInt32 GetFormerParent() const { return itsFormerParent; }
    std::unique_ptr<XMessage> Clone() const override { return std::make_unique<XMessageSampleDetached>(*this); }

private:
    UInt32 itsSampleID;
    UInt32 itsFormerParent;
};
