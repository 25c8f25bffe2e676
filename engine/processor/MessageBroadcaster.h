#pragma once

#include "Message.h"
#include "MessageListener.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace orv
{
/** Sends orv::Messages to two sets of listeners: the direct set, called at once on
    the sender's thread, and the posted set, called on the message thread through
    JUCE's message queue.

    Delivery modes of sendMessage:
      0 direct:            the direct set now, then the message is deleted
      1 posted:            the posted set on the message thread
      2 posted and direct: posted as 1, then the direct set now (message thread only)
      3 posted to both:    on the message thread the posted set, then the direct set

    Each set is walked in ascending order of listener address. A listener removed
    during a delivery is not called afterwards in it; a listener destroyed while a
    posted message is pending is never called. Direct calls run under the
    broadcaster's lock; the posted set is walked on the message thread without it.

    Threads: addListener, removeListener and modes 1 to 3 on the message thread
    (modes 1 and 3 post, which locks JUCE's queue and may allocate). sendDirect may
    run on any thread, the audio thread included: it neither allocates nor waits
    except for the broadcaster's lock, which the message thread holds only briefly
    in addListener and removeListener. For the audio thread's posted messages use
    postFromAudioThread.
*/
class MessageBroadcaster : public juce::MessageListener
{
public:
    enum DeliveryMode
    {
        direct = 0,
        posted = 1,
        postedAndDirect = 2,
        postedToBoth = 3
    };

    MessageBroadcaster();
    ~MessageBroadcaster() override;

    /** Registers a listener with the posted set (posted true) or the direct set.
        A null listener or one already in that set changes nothing. */
    void addListener (orv::MessageListener* listener, bool posted);

    /** Removes the listener from both sets; an absent one is ignored. */
    void removeListener (orv::MessageListener* listener);

    /** Delivers the message by mode and takes ownership of it. */
    void sendMessage (orv::Message* message, int mode);

    /** Delivers a message the caller keeps (it may live on the stack) to the direct
        set at once on the calling thread; allocation-free. */
    void sendDirect (const orv::Message& message);

    /** Prepares a preallocated queue so that postFromAudioThread can be used.
        Message thread; call once, before the audio thread may post. */
    void enableAudioThreadPosting();

    /** Audio thread (one producer): queues the code for posted delivery (mode 1,
        no values) without allocating or locking. A message-thread timer delivers
        queued codes every few milliseconds, so they may arrive after messages that
        other threads post later. Returns false when posting was not enabled or the
        queue is full. */
    bool postFromAudioThread (int messageId) noexcept;

    /** Receives the posted messages on the message thread. */
    void handleMessage (const juce::Message& message) override;

private:
    struct Entry
    {
        orv::MessageListener* listener;
        juce::WeakReference<orv::MessageListener> alive;
    };

    using ListenerSet = std::vector<Entry>;

    class AudioThreadQueue;

    static void callEach (ListenerSet& set, const orv::Message& message);
    void deliverPosted (const orv::Message& message);
    void deliverDirect (const orv::Message& message);

    ListenerSet directListeners;
    ListenerSet postedListeners;
    juce::CriticalSection lock;
    std::unique_ptr<AudioThreadQueue> audioThreadQueue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBroadcaster)
};
} // namespace orv
