#pragma once
// Spoken by the sample library after a sample was committed into the tree
// under `parent` (0: the top).
#include <memory>

#include "XMessage.h"
#include "XTypes.h"

class XMessageSampleAttached : public XMessage {
public:
    XMessageSampleAttached(XSpeaker* speaker, UInt32 sampleID, UInt32 parent)
        : XMessage(speaker), itsSampleID(sampleID), itsParent(parent) {}
    UInt32 GetSampleID() const { return itsSampleID; }
    UInt32 GetParent() const { return itsParent; }
    std::unique_ptr<XMessage> Clone() const override { return std::make_unique<XMessageSampleAttached>(*this); }

private:
    UInt32 itsSampleID;
    UInt32 itsParent;
};
