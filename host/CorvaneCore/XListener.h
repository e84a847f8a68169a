/*
 * A listener records each speaker it is subscribed to, in a list that the friend XSpeaker also
 * edits; HandleMessage ignores every message unless a subclass overrides it.
 */
#pragma once
// Receives every message spoken by the speakers it subscribed to.
#include <vector>

#include "XMessage.h"

class XSpeaker;

class XListener {
public:
    XListener() = default;
    virtual ~XListener();
    XListener(const XListener&) = delete;
    XListener& operator=(const XListener&) = delete;

    void Subscribe(XSpeaker& speaker);
    void Unsubscribe(XSpeaker& speaker);
    bool IsSubscribedTo(const XSpeaker& speaker) const;

    virtual void HandleMessage(const XMessage& message) {}

private:
    friend class XSpeaker;
    std::vector<XSpeaker*> itsSpeakers;
};
