#pragma once
// Spoken by a view's selection protocol after the user edited a line or track
// object in the image: the object (not owned) and where it was measured, so
// that the strategy registry can measure it again and store it in its session.
#include "XMeasurementContext.h"
#include "XMessage.h"

class XMeasurementObject;

class XEditLineFeedbackMessage : public XMessage {
public:
    XEditLineFeedbackMessage(XSpeaker* speaker, UInt32 objectID, UInt32 sessionID, const XMeasurementObject* object,
                             const XMeasurementContext& context)
        : XMessage(speaker), itsObjectID(objectID), itsSessionID(sessionID), itsObject(object),
          itsContext(context) {}

    UInt32 GetObjectID() const { return itsObjectID; }
    UInt32 GetSessionID() const { return itsSessionID; }
    const XMeasurementObject* GetObject() const { return itsObject; }
    const XMeasurementContext& GetContext() const { return itsContext; }
    std::unique_ptr<XMessage> Clone() const override { return std::make_unique<XEditLineFeedbackMessage>(*this); }

private:
    UInt32 itsObjectID;
    UInt32 itsSessionID;
    const XMeasurementObject* itsObject;
    XMeasurementContext itsContext;
};
