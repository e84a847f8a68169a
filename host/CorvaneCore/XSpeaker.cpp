/*
 * Speakers and listeners hold pointers to each other in two lists kept in step: Subscribe and
 * Unsubscribe change both sides, and each destructor removes itself from the other side so no list
 * keeps a dead pointer. Queued messages are cloned into the app message centre and delivered later
 * by DeliverQueued. A dying speaker drops its entries from that queue while the centre still
 * exists.
 */
#include "XSpeaker.h"

#include <algorithm>

#include "CorvaneInternalError.h"
#include "XAppMessageCentre.h"
#include "XListener.h"

namespace {
// The message centre while it exists (speakers may outlive it at exit).
XAppMessageCentre* ourLiveCentre = nullptr;
}  // namespace

XSpeaker::~XSpeaker() {
    // Erases directly from the listener's list rather than calling Unsubscribe, which would edit
    // itsListeners while this loop iterates it.
    for (XListener* listener : itsListeners) std::erase(listener->itsSpeakers, this);
    if (ourLiveCentre && ourLiveCentre != this) ourLiveCentre->Forget(this);
}

void XSpeaker::SpeakMessage(const XMessage& message, XWhen when) {
    if (when == XWhen::kQueued) {
        XAppMessageCentre::GetAppMessageCentre().Queue(*this, message);
        return;
    }
    SpeakMessageNowSelf(message);
}

void XSpeaker::SpeakMessageNowSelf(const XMessage& message) {
    // A listener may subscribe or unsubscribe while handling; deliver to a
    // snapshot and skip those that left meanwhile.
    std::vector<XListener*> snapshot = itsListeners;
    for (XListener* listener : snapshot)
        if (std::find(itsListeners.begin(), itsListeners.end(), listener) != itsListeners.end())
            listener->HandleMessage(message);
}

void XSpeaker::SpeakMessageToEach(const XMessage& message) {
    std::vector<XListener*> snapshot = itsListeners;
    for (XListener* listener : snapshot) {
        if (std::find(itsListeners.begin(), itsListeners.end(), listener) == itsListeners.end()) continue;
        try {
            listener->HandleMessage(message);
        } catch (...) {
            // The exception is swallowed after the report so the loop goes on to the remaining
            // listeners.
            CorvaneInternalError("listener->HandleMessage(message) did not throw", "XSpeaker", __LINE__);
        }
    }
}

void XSpeaker::AddListener(XListener* listener) {
    if (std::find(itsListeners.begin(), itsListeners.end(), listener) == itsListeners.end())
        itsListeners.push_back(listener);
}

void XSpeaker::RemoveListener(XListener* listener) { std::erase(itsListeners, listener); }

XListener::~XListener() {
    for (XSpeaker* speaker : itsSpeakers) speaker->RemoveListener(this);
}

void XListener::Subscribe(XSpeaker& speaker) {
    if (IsSubscribedTo(speaker)) return;
    itsSpeakers.push_back(&speaker);
    speaker.AddListener(this);
}

void XListener::Unsubscribe(XSpeaker& speaker) {
    std::erase(itsSpeakers, &speaker);
    speaker.RemoveListener(this);
}

bool XListener::IsSubscribedTo(const XSpeaker& speaker) const {
    return std::find(itsSpeakers.begin(), itsSpeakers.end(), &speaker) != itsSpeakers.end();
}

XAppMessageCentre& XAppMessageCentre::GetAppMessageCentre() {
    static XAppMessageCentre ourCentre;
    return ourCentre;
}

XAppMessageCentre::XAppMessageCentre() { ourLiveCentre = this; }

XAppMessageCentre::~XAppMessageCentre() {
    if (ourLiveCentre == this) ourLiveCentre = nullptr;
}

void XAppMessageCentre::Forget(const XSpeaker* speaker) {
    // Also drops messages that name this speaker as their sender, so nothing queued points at it
    // once it is gone.
    std::erase_if(itsQueue, [speaker](const Queued& q) {
        return q.speaker == speaker || q.message->GetSpeaker() == speaker;
    });
}

void XAppMessageCentre::Queue(XSpeaker& speaker, const XMessage& message) {
    // A new message is dropped when one already queued for the same speaker agrees to stand for
    // it, so repeated news is delivered once.
    for (const Queued& q : itsQueue)
        if (q.speaker == &speaker && q.message->ShouldCoalesceQueueMessage(message)) return;
    itsQueue.push_back({&speaker, message.Clone()});
}

void XAppMessageCentre::DeliverQueued() {
    while (!itsQueue.empty()) {
        // Each entry is taken off the queue before delivery, so handlers may queue more (delivered
        // in this same loop) or cause Forget to erase entries without touching the one in hand.
        Queued next = std::move(itsQueue.front());
        itsQueue.pop_front();
        next.speaker->SpeakMessageNowSelf(*next.message);
    }
}
