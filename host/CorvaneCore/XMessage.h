#pragma once
// A message spoken by a speaker to its listeners. Subclasses carry data.
#include <memory>

class XSpeaker;

class XMessage {
public:
    explicit XMessage(XSpeaker* speaker) : itsSpeaker(speaker) {}
    virtual ~XMessage() = default;

    XSpeaker* GetSpeaker() const { return itsSpeaker; }
    // Two queued messages that are equal may be delivered once.
    virtual bool ShouldCoalesceQueueMessage(const XMessage& other) const { return false; }
    virtual std::unique_ptr<XMessage> Clone() const { return std::make_unique<XMessage>(*this); }

    bool operator==(const XMessage& other) const {
        return typeid(*this) == typeid(other) && itsSpeaker == other.itsSpeaker;
    }
    bool operator<(const XMessage& other) const { return itsSpeaker < other.itsSpeaker; }

private:
    XSpeaker* itsSpeaker;
};

// When a message is delivered: now, or when the application's queue is next drained.
enum class XWhen { kNow, kQueued };
