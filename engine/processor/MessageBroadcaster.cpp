/*
 * Delivers messages to two sets of listeners, direct and posted, each sorted by listener address.
 * Direct delivery runs inside the sending call; posted delivery goes through the JUCE message
 * queue and comes back in handleMessage. Codes from the audio thread take a third path, a fixed
 * ring emptied by a timer, and join the posted delivery. All paths end in callEach, which
 * tolerates listeners that come, go or die during a pass.
 */
#include "MessageBroadcaster.h"

#include <algorithm>
#include <array>
#include <functional>

namespace orv
{
namespace
{
// Compares in both directions because lower_bound asks entry before listener, upper_bound listener
// before entry, and equal_range both. std::less gives a total order even for pointers to unrelated
// objects, which the built-in operator does not promise.
struct EntryOrder
{
    template <typename Entry> bool operator() (const Entry& entry, const orv::MessageListener* listener) const noexcept
    {
        return std::less<const orv::MessageListener*>() (entry.listener, listener);
    }

    template <typename Entry> bool operator() (const orv::MessageListener* listener, const Entry& entry) const noexcept
    {
        return std::less<const orv::MessageListener*>() (listener, entry.listener);
    }
};
} // namespace

//==============================================================================
/** Codes the audio thread posts: a preallocated single-producer ring that a
    message-thread timer empties into the posted set. */
class MessageBroadcaster::AudioThreadQueue : private juce::Timer
{
public:
    explicit AudioThreadQueue (MessageBroadcaster& ownerToUse) : owner (ownerToUse) { startTimer (drainIntervalMs); }

    ~AudioThreadQueue() override { stopTimer(); }

    bool push (int messageId) noexcept
    {
        // AbstractFifo keeps one slot free to tell full from empty, so 63 codes can wait and the
        // next is refused. The slot is published when the scope ends, after the code has been
        // stored. Only one thread may push.
        const auto scope = fifo.write (1);
        if (scope.blockSize1 < 1)
            return false;

        codes[(size_t)scope.startIndex1] = messageId;
        return true;
    }

private:
    static constexpr int capacity = 64;
    static constexpr int drainIntervalMs = 10;

    void timerCallback() override
    {
        for (;;)
        {
            // The inner block ends the read before delivery, so the slot is free again while
            // listeners run. The loop goes on until the ring is empty, which includes codes pushed
            // meanwhile.
            int messageId = 0;
            {
                const auto scope = fifo.read (1);
                if (scope.blockSize1 < 1)
                    return;

                messageId = codes[(size_t)scope.startIndex1];
            }

            // Lives on the stack with a delivery flag of 0, so it reaches posted listeners only
            // and is gone after the call.
            const orv::Message message (messageId);
            owner.deliverPosted (message);
        }
    }

    MessageBroadcaster& owner;
    juce::AbstractFifo fifo{capacity};
    std::array<int, capacity> codes{};
};

//==============================================================================
MessageBroadcaster::MessageBroadcaster() = default;

MessageBroadcaster::~MessageBroadcaster()
{
    // Goes first: this stops the timer, whose callback uses the listener sets cleared below.
    audioThreadQueue.reset();

    const juce::ScopedLock sl (lock);
    directListeners.clear();
    postedListeners.clear();
}

void MessageBroadcaster::addListener (orv::MessageListener* listener, bool posted)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    auto& set = posted ? postedListeners : directListeners;
    // The first entry not below this address is either the listener itself or the place where
    // inserting keeps the set sorted and free of duplicates.
    const auto position = std::lower_bound (set.begin(), set.end(), listener, EntryOrder());

    if (position != set.end() && position->listener == listener)
    {
        // A listener that was destroyed without removing itself leaves a dead entry;
        // a new listener at the same address takes it over.
        if (position->alive == nullptr)
            position->alive = listener;

        return;
    }

    set.insert (position, Entry{listener, listener});
}

void MessageBroadcaster::removeListener (orv::MessageListener* listener)
{
    const juce::ScopedLock sl (lock);

    for (auto* set : {&directListeners, &postedListeners})
    {
        // Gives an empty range for a listener that is not in the set, so removing it is harmless,
        // as is removing it twice.
        const auto range = std::equal_range (set->begin(), set->end(), listener, EntryOrder());
        set->erase (range.first, range.second);
    }
}

void MessageBroadcaster::sendMessage (orv::Message* message, int mode)
{
    if (message == nullptr)
        return;

    // Our reference keeps the message alive until this call ends; the queue holds
    // its own while posted, so whichever lets go last deletes it.
    const orv::Message::Ptr owned (message);

    switch (mode)
    {
        case direct:
            deliverDirect (*message);
            break;

        case posted:
            postMessage (message);
            break;

        case postedAndDirect:
            // Direct listeners run before this call returns; the posted delivery follows from the
            // message queue.
            postMessage (message);
            deliverDirect (*message);
            break;

        case postedToBoth:
            // Set before posting, since the message thread may handle the message as soon as it is
            // queued.
            message->deliveryFlag = 1;
            postMessage (message);
            break;

        default:
            jassertfalse;
            break;
    }
}

void MessageBroadcaster::sendDirect (const orv::Message& message)
{
    deliverDirect (message);
}

void MessageBroadcaster::enableAudioThreadPosting()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (audioThreadQueue == nullptr)
        audioThreadQueue = std::make_unique<AudioThreadQueue> (*this);
}

bool MessageBroadcaster::postFromAudioThread (int messageId) noexcept
{
    // False means the code was dropped, either because posting was not enabled beforehand or
    // because the ring is full. Nothing is retried here.
    return audioThreadQueue != nullptr && audioThreadQueue->push (messageId);
}

void MessageBroadcaster::handleMessage (const juce::Message& message)
{
    if (const auto* busMessage = dynamic_cast<const orv::Message*> (&message))
        deliverPosted (*busMessage);
}

void MessageBroadcaster::deliverPosted (const orv::Message& message)
{
    callEach (postedListeners, message);

    if (message.deliveryFlag == 1)
        deliverDirect (message);
}

void MessageBroadcaster::deliverDirect (const orv::Message& message)
{
    // The lock is held while the listeners run. It is re-entrant, so a listener can add, remove or
    // send from within its call, while other threads wait.
    const juce::ScopedLock sl (lock);
    callEach (directListeners, message);
}

void MessageBroadcaster::callEach (ListenerSet& set, const orv::Message& message)
{
    // A listener may add or remove listeners while it is called, so no iterator is
    // kept across a call: the next one is looked up after the last one called.
    const orv::MessageListener* last = nullptr;
    // Separates the first step, which takes the lowest address, from later ones. With listeners A
    // < B < C, if B removes itself during its call, the search for the first address above B still
    // finds C. One added below B is not reached in this pass; one added above it is.
    bool started = false;

    for (;;)
    {
        const auto next = started ? std::upper_bound (set.begin(), set.end(), last, EntryOrder()) : set.begin();
        if (next == set.end())
            return;

        started = true;
        last = next->listener;

        // Null once the listener has been destroyed; its entry is then passed over. The stored
        // address is used only for comparing.
        if (auto* listener = next->alive.get())
            listener->handleMessage (message);
    }
}
} // namespace orv
