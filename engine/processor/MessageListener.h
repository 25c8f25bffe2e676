#pragma once

#include <juce_core/juce_core.h>

namespace orv
{
class Message;

/** Receives the messages of the MessageBroadcasters it registers with.

    handleMessage runs on the sender's thread for direct delivery (possibly the
    audio thread) and on the message thread for posted delivery; a listener
    switches on the id and ignores codes it does not handle. A listener removes
    itself from every broadcaster at the start of its destructor. As a safety net
    the broadcasters hold a weak reference, so a destroyed listener is never called
    by a message that was still queued for the message thread.
*/
class MessageListener
{
public:
    MessageListener() = default;
    virtual ~MessageListener() = default;

    virtual void handleMessage (const Message& message) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MessageListener)
};
} // namespace orv
