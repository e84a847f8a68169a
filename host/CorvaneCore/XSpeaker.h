#pragma once
// Speakers deliver messages to the listeners subscribed to them.
#include <vector>

#include "XMessage.h"

class XListener;

class XSpeaker {
public:
    XSpeaker() = default;
    virtual ~XSpeaker();
    XSpeaker(const XSpeaker&) : XSpeaker() {}  // listeners follow one speaker, not its copies
    XSpeaker& operator=(const XSpeaker&) { return *this; }

    virtual void SpeakMessage(const XMessage& message, XWhen when = XWhen::kNow);
    // Delivers to every listener at once.
    virtual void SpeakMessageNowSelf(const XMessage& message);
    // Delivers to every listener at once, each on its own: a listener that
    // throws is reported as an internal error and the others still hear the
    // message. For news of what is already done, which no listener can undo.
    void SpeakMessageToEach(const XMessage& message);

    size_t GetListenerCount() const { return itsListeners.size(); }

private:
    friend class XListener;
    void AddListener(XListener* listener);
    void RemoveListener(XListener* listener);

    std::vector<XListener*> itsListeners;
};
