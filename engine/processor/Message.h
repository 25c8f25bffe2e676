#pragma once

#include <juce_events/juce_events.h>

namespace orv
{
/** A message of the engine's message bus: a MessageId code and up to seven values.

    Reference counted through juce::Message so that it can be posted to the message
    thread. A sender creates it on the heap and hands it to a MessageBroadcaster,
    which owns it from then on; for direct delivery without allocating (the audio
    thread) a sender may build one on the stack and use
    MessageBroadcaster::sendDirect. Listeners must not keep a reference to a
    message beyond their handleMessage call.
*/
class Message : public juce::Message
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Message>;

    static constexpr int numValues = 7;

    Message() noexcept = default;
    explicit Message (int messageId) noexcept;
    ~Message() override;

    /** A MessageId code. */
    int id = 0;

    /** 0 normally; 1 makes the posted delivery reach the direct listeners as well. */
    int deliveryFlag = 0;

    /** Payload; every element is void unless the sender sets it. */
    juce::var values[numValues];

private:
    JUCE_DECLARE_NON_COPYABLE (Message)
};
} // namespace orv
