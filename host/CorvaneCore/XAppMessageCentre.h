#pragma once
// The application-wide speaker, with the queue of messages spoken for later.
#include <deque>
#include <memory>

#include "XSpeaker.h"

class XAppMessageCentre : public XSpeaker {
public:
    static XAppMessageCentre& GetAppMessageCentre();
    XAppMessageCentre();
    ~XAppMessageCentre() override;

    // Queues a message for any speaker, coalescing equal queued messages.
    void Queue(XSpeaker& speaker, const XMessage& message);
    // Delivers queued messages in order until the queue is empty.
    void DeliverQueued();
    size_t GetQueuedCount() const { return itsQueue.size(); }

private:
    friend class XSpeaker;
    // Drops the queued messages a destroyed speaker would speak or be named in.
    void Forget(const XSpeaker* speaker);

    struct Queued {
        XSpeaker* speaker;
        std::unique_ptr<XMessage> message;
    };
    std::deque<Queued> itsQueue;
};

// Spoken by the application just before it closes.
class XAppClosingMessage : public XMessage {
public:
    using XMessage::XMessage;
    std::unique_ptr<XMessage> Clone() const override { return std::make_unique<XAppClosingMessage>(*this); }
};
