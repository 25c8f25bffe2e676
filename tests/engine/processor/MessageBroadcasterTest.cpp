/*
 * Checks which listeners MessageBroadcaster calls, when, in what order, and when it releases a
 * message. Listeners sit in a direct set or a posted set; the mode given to sendMessage() decides
 * which sets are reached, and whether that happens inside the call or later from the message loop.
 * Tests therefore look at the shared log straight after sending and again after pumping the loop.
 * Further tests remove or delete listeners during delivery or while messages are queued, and send
 * from a second thread without allocating.
 */
#include "engine/processor/MessageBroadcaster.h"
#include "engine/processor/MessageId.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{
using orv::MessageBroadcaster;

// One received message. The first value is copied, because the message is deleted after delivery
// while the log is read later.
struct Call
{
    const orv::MessageListener* listener;
    int id;
    juce::var firstValue;
};

/** Appends every message it receives to a shared log; may run an action first. */
class RecordingListener : public orv::MessageListener
{
public:
    explicit RecordingListener (std::vector<Call>& logToUse) : log (logToUse) {}

    void handleMessage (const orv::Message& message) override
    {
        // Logged before the action runs, so the call is on record even if the action removes or
        // deletes listeners.
        log.push_back ({this, message.id, message.values[0]});
        if (onMessage)
            onMessage();
    }

    std::function<void()> onMessage;

private:
    std::vector<Call>& log;
};

/** Tells when it is deleted, so a test can see the bus release its messages. */
class TrackedMessage : public orv::Message
{
public:
    // Holds a reference to the flag, so the flag must outlive the message. The tests pump the loop
    // before their flag goes out of scope.
    TrackedMessage (int messageId, bool& deletedFlag) : orv::Message (messageId), deleted (deletedFlag) {}
    ~TrackedMessage() override { deleted = true; }

private:
    bool& deleted;
};

void pump (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Waits for something that may take several rounds of the loop, for up to 400 x 5 ms, about two
// seconds. The condition is tested before each round, so the wait ends as soon as it holds; on a
// timeout the last test returns false.
bool pumpUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        pump (5);

    return done();
}

// Reduces the log to who was called, in order, so it can be compared with a plain list of
// listeners.
std::vector<const orv::MessageListener*> listenersOf (const std::vector<Call>& log)
{
    std::vector<const orv::MessageListener*> result;
    for (const auto& call : log)
        result.push_back (call.listener);

    return result;
}

class MessageBroadcasterTest : public ::testing::Test
{
protected:
    void TearDown() override { pump(); } // nothing of one test is left queued for the next

    MessageBroadcaster broadcaster;
    std::vector<Call> log;
};

//==============================================================================
struct ModeCase
{
    // Handed to sendMessage() unchanged.
    int mode;
    std::vector<char> atOnce; // 'd' direct listener, 'p' posted listener
    // The whole log after pumping, including the calls made at once: mode 2 starts with d and ends
    // with d, p.
    std::vector<char> afterPump;
    bool deletedAtOnce;
};

class MessageBroadcasterModeTest : public MessageBroadcasterTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P (MessageBroadcasterModeTest, ReachesTheSetsOfItsModeInOrderAndIsReleased)
{
    const auto& c = GetParam();
    RecordingListener directListener (log), postedListener (log);
    broadcaster.addListener (&directListener, false);
    broadcaster.addListener (&postedListener, true);

    const auto expected = [&] (const std::vector<char>& letters)
    {
        std::vector<const orv::MessageListener*> result;
        for (auto letter : letters)
            result.push_back (letter == 'd' ? static_cast<orv::MessageListener*> (&directListener) : &postedListener);
        return result;
    };

    bool deleted = false;
    // sendMessage() takes ownership, so the test never deletes the message and only watches the
    // flag.
    auto* message = new TrackedMessage (MessageId::sampleChanged, deleted);
    message->values[0] = "uuid-1";
    broadcaster.sendMessage (message, c.mode);

    EXPECT_EQ (listenersOf (log), expected (c.atOnce));
    // A message with posted deliveries to come must still be alive here; in mode 0 it is already
    // gone.
    EXPECT_EQ (deleted, c.deletedAtOnce);

    pump();

    EXPECT_EQ (listenersOf (log), expected (c.afterPump));
    EXPECT_TRUE (deleted);

    for (const auto& call : log)
    {
        EXPECT_EQ (call.id, MessageId::sampleChanged);
        EXPECT_EQ (call.firstValue, juce::var ("uuid-1"));
    }

    // The listeners are locals and go before the broadcaster, which belongs to the fixture, so
    // they have to be taken out first.
    broadcaster.removeListener (&directListener);
    broadcaster.removeListener (&postedListener);
}

// Mode 0 calls the direct set at once, mode 1 the posted set from the loop, and mode 2 the direct
// set at once and the posted set later. Mode 3 leaves both to the loop and calls the posted set
// before the direct one.
INSTANTIATE_TEST_SUITE_P (Modes, MessageBroadcasterModeTest,
                          ::testing::Values (ModeCase{0, {'d'}, {'d'}, true}, ModeCase{1, {}, {'p'}, false},
                                             ModeCase{2, {'d'}, {'d', 'p'}, false},
                                             ModeCase{3, {}, {'p', 'd'}, false}));

TEST_F (MessageBroadcasterTest, MessagesWithoutListenersAreStillReleasedInEveryMode)
{
    for (int mode = 0; mode <= 3; ++mode)
    {
        bool deleted = false;
        // Ownership passes even when nobody listens, so the message must be deleted in this case
        // too.
        broadcaster.sendMessage (new TrackedMessage (MessageId::presetApplied, deleted), mode);
        pump();
        EXPECT_TRUE (deleted) << "mode " << mode;
    }
}

TEST_F (MessageBroadcasterTest, EachSetIsCalledInAscendingAddressOrderNotRegistrationOrder)
{
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    for (int i = 0; i < 6; ++i)
        listeners.push_back (std::make_unique<RecordingListener> (log));

    std::vector<const orv::MessageListener*> ascending;
    for (auto& l : listeners)
        ascending.push_back (l.get());
    // std::less gives a total order for pointers to separate objects; the plain < operator does
    // not promise one.
    std::sort (ascending.begin(), ascending.end(), std::less<const orv::MessageListener*>());

    // Register in descending order of address, interleaving the two sets.
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it)
        broadcaster.addListener (const_cast<orv::MessageListener*> (*it), true);
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it)
        broadcaster.addListener (const_cast<orv::MessageListener*> (*it), false);

    broadcaster.sendMessage (new orv::Message (MessageId::presetApplied), MessageBroadcaster::direct);
    EXPECT_EQ (listenersOf (log), ascending);

    // Cleared so that the posted delivery is compared on its own.
    log.clear();
    broadcaster.sendMessage (new orv::Message (MessageId::presetApplied), MessageBroadcaster::posted);
    pump();
    EXPECT_EQ (listenersOf (log), ascending);

    for (auto& l : listeners)
        broadcaster.removeListener (l.get());
}

TEST_F (MessageBroadcasterTest, RegistrationIsASetAndRemovalCoversBothSets)
{
    RecordingListener listener (log), bystander (log);

    broadcaster.addListener (&listener, false);
    broadcaster.addListener (&listener, false);
    broadcaster.addListener (&listener, true);
    broadcaster.addListener (nullptr, false);
    broadcaster.removeListener (&bystander); // never registered: nothing changes

    broadcaster.sendMessage (new orv::Message (MessageId::presetApplied), MessageBroadcaster::postedToBoth);
    pump();
    // The listener was added twice to the direct set and once to the posted set, yet it gets two
    // calls: the duplicate and the null pointer add nothing.
    EXPECT_EQ (log.size(), 2u); // once per set

    log.clear();
    broadcaster.removeListener (&listener);
    broadcaster.sendMessage (new orv::Message (MessageId::presetApplied), MessageBroadcaster::postedToBoth);
    pump();
    EXPECT_TRUE (log.empty());
}

//==============================================================================
class MessageBroadcasterDuringDeliveryTest : public MessageBroadcasterTest, public ::testing::WithParamInterface<int>
{
protected:
    // Three listeners a < b < c by address, all in the set the mode reaches.
    void SetUp() override
    {
        for (auto& l : listeners)
            l = std::make_unique<RecordingListener> (log);

        // Delivery goes by address, so sorting makes listeners[0] the first one called. Its action
        // can then affect the others before their turn.
        std::sort (std::begin (listeners), std::end (listeners),
                   [] (const auto& x, const auto& y) { return std::less<RecordingListener*>() (x.get(), y.get()); });

        // The second argument selects the posted set, so the listeners land in the set that the
        // tested mode reaches.
        for (auto& l : listeners)
            broadcaster.addListener (l.get(), GetParam() == MessageBroadcaster::posted);
    }

    void TearDown() override
    {
        // A test may have deleted a listener, which leaves a null entry. Removing one that the
        // test has already unregistered changes nothing.
        for (auto& l : listeners)
            if (l != nullptr)
                broadcaster.removeListener (l.get());

        // Runs last, so the final pump happens when no listener of this test is registered any
        // more.
        MessageBroadcasterTest::TearDown();
    }

    void deliver()
    {
        // Sends one message and pumps in both modes, so the posted case has been delivered when
        // this returns.
        broadcaster.sendMessage (new orv::Message (MessageId::presetApplied), GetParam());
        pump();
    }

    std::unique_ptr<RecordingListener> listeners[3];
};

TEST_P (MessageBroadcasterDuringDeliveryTest, ListenerRemovedByAnEarlierOneIsNotCalled)
{
    auto* a = listeners[0].get();
    auto* b = listeners[1].get();
    auto* c = listeners[2].get();
    a->onMessage = [&]
    {
        // Removes the listener that is being called as well as the next one. The delivery under
        // way must cope with both and still go on to c.
        broadcaster.removeListener (a);
        broadcaster.removeListener (b);
    };

    deliver();
    EXPECT_EQ (listenersOf (log), (std::vector<const orv::MessageListener*>{a, c}));

    log.clear();
    deliver();
    // Both removals last: a second message reaches c alone, and the action of a does not run
    // again.
    EXPECT_EQ (listenersOf (log), (std::vector<const orv::MessageListener*>{c}));
}

TEST_P (MessageBroadcasterDuringDeliveryTest, ListenerDeletedByAnEarlierOneWithoutRemovingItselfIsNotCalled)
{
    auto* a = listeners[0].get();
    auto* c = listeners[2].get();
    // Destroys b while it is still registered. Its turn comes next in this delivery, so it must be
    // skipped without being touched, and c must still be reached.
    a->onMessage = [&] { listeners[1].reset(); };

    deliver();
    EXPECT_EQ (listenersOf (log), (std::vector<const orv::MessageListener*>{a, c}));
}

INSTANTIATE_TEST_SUITE_P (DirectAndPosted, MessageBroadcasterDuringDeliveryTest,
                          ::testing::Values (int (MessageBroadcaster::direct), int (MessageBroadcaster::posted)));

//==============================================================================
/** Removes itself in its destructor, as every listener must. */
class WellBehavedListener : public RecordingListener
{
public:
    WellBehavedListener (std::vector<Call>& logToUse, MessageBroadcaster& b, bool posted)
        : RecordingListener (logToUse), broadcaster (b)
    {
        broadcaster.addListener (this, posted);
    }

    ~WellBehavedListener() override { broadcaster.removeListener (this); }

private:
    MessageBroadcaster& broadcaster;
};

TEST_F (MessageBroadcasterTest, ListenerDeletedWhilePostedMessagesArePendingIsNeverCalled)
{
    // Shows that the messages were really delivered, so the silence of the others cannot come from
    // nothing having been sent.
    RecordingListener witness (log);
    broadcaster.addListener (&witness, true);

    auto removesItself = std::make_unique<WellBehavedListener> (log, broadcaster, true);
    auto forgets = std::make_unique<RecordingListener> (log);
    auto forgetsDirect = std::make_unique<RecordingListener> (log);
    broadcaster.addListener (forgets.get(), true);
    broadcaster.addListener (forgetsDirect.get(), false);

    broadcaster.sendMessage (new orv::Message (MessageId::presetApplied), MessageBroadcaster::posted);
    // Needed as well as the first message, because only this one reaches the direct set that holds
    // forgetsDirect.
    broadcaster.sendMessage (new orv::Message (MessageId::sampleChanged), MessageBroadcaster::postedToBoth);
    // All three go after sending and before the loop runs, so the queued messages find them
    // already gone.
    removesItself.reset();
    forgets.reset();
    forgetsDirect.reset();
    pump();

    // One call for each message, and none to a deleted listener, whether or not it removed itself.
    EXPECT_EQ (listenersOf (log), (std::vector<const orv::MessageListener*>{&witness, &witness}));
    broadcaster.removeListener (&witness);
}

TEST_F (MessageBroadcasterTest, NewListenerAtTheAddressOfADeletedOneIsCalled)
{
    // Raw storage with the right size and alignment, so that two listeners can be built one after
    // the other at exactly the same address.
    alignas (RecordingListener) unsigned char storage[sizeof (RecordingListener)];

    auto* first = new (storage) RecordingListener (log);
    broadcaster.addListener (first, true);
    first->~RecordingListener(); // gone without removing itself

    auto* second = new (storage) RecordingListener (log);
    // The address is still registered for the deleted listener. This call must count as a new
    // registration and not be dropped as a duplicate.
    broadcaster.addListener (second, true);
    broadcaster.sendMessage (new orv::Message (MessageId::presetApplied), MessageBroadcaster::posted);
    pump();

    EXPECT_EQ (listenersOf (log), (std::vector<const orv::MessageListener*>{second}));
    broadcaster.removeListener (second);
    // Objects made with placement new need their destructor called by hand, here after the
    // listener has been removed.
    second->~RecordingListener();
}

TEST_F (MessageBroadcasterTest, MessagesPendingForADeletedBroadcasterAreDropped)
{
    RecordingListener listener (log);
    bool deleted = false;
    {
        MessageBroadcaster shortLived;
        shortLived.addListener (&listener, true);
        // The broadcaster goes at the end of this block, before the loop has had a chance to
        // deliver the message.
        shortLived.sendMessage (new TrackedMessage (MessageId::presetApplied, deleted), MessageBroadcaster::posted);
    }
    pump();

    // The listener is still alive but must not be called, and the queued message must be deleted
    // all the same.
    EXPECT_TRUE (log.empty());
    EXPECT_TRUE (deleted);
}

//==============================================================================
/** Counts calls without allocating, for deliveries on the audio thread. */
class CountingListener : public orv::MessageListener
{
public:
    void handleMessage (const orv::Message& message) override
    {
        lastId = message.id;
        // Converts the value only if it holds an int; -1 stands for anything else, including a
        // message without a value.
        lastValue = message.values[0].isInt() ? (int)message.values[0] : -1;
        // Counted last, so a thread that sees the new count also sees the ID and value that belong
        // to it.
        ++calls;
    }

    std::atomic<int> calls{0};
    std::atomic<int> lastId{0};
    std::atomic<int> lastValue{0};
};

TEST_F (MessageBroadcasterTest, AudioThreadSendsDirectlyAndPostsWithoutAllocating)
{
    CountingListener directListener, postedListener;
    broadcaster.addListener (&directListener, false);
    broadcaster.addListener (&postedListener, true);
    // Done before the thread starts, so that the setup is not part of what the thread's allocation
    // counter sees.
    broadcaster.enableAudioThreadPosting();

    // Starts at a value that fails the check, so the test cannot pass if the thread never stores
    // its count.
    std::size_t allocations = 1000;
    bool posted = false;
    std::thread audioThread (
        [&]
        {
            // Armed inside the thread, so creating the thread itself is not counted.
            const AllocationCounter::ScopedArm arm;
            // The message lives on the stack and is passed by reference, so sending it directly
            // needs no heap memory and hands over no ownership.
            orv::Message note (MessageId::noteStarted);
            note.values[0] = 48;
            broadcaster.sendDirect (note);
            broadcaster.sendDirect (orv::Message (MessageId::amplitudeEnvelopeEnded));
            posted = broadcaster.postFromAudioThread (MessageId::presetLoadStarted);
            allocations = arm.count();
        });
    // After the join, the plain variables written by the thread can be read here without a race.
    audioThread.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (posted);
    EXPECT_EQ (directListener.calls.load(), 2);
    // Direct messages arrive in the order they were sent, so the second of the two is the last one
    // seen.
    EXPECT_EQ (directListener.lastId.load(), MessageId::amplitudeEnvelopeEnded);
    // The message loop has not run since the thread posted, so nothing can have been delivered
    // yet.
    EXPECT_EQ (postedListener.calls.load(), 0);

    ASSERT_TRUE (pumpUntil ([&] { return postedListener.calls.load() == 1; }));
    EXPECT_EQ (postedListener.lastId.load(), MessageId::presetLoadStarted);
    // A message posted from the audio thread goes to the posted set only, so the direct count
    // stays at 2.
    EXPECT_EQ (directListener.calls.load(), 2);

    broadcaster.removeListener (&directListener);
    broadcaster.removeListener (&postedListener);
}

TEST_F (MessageBroadcasterTest, AudioThreadPostingNeedsEnablingAndDropsWhenFull)
{
    CountingListener postedListener;
    broadcaster.addListener (&postedListener, true);

    // Before posting is enabled the call reports false, and the message is not kept for later.
    EXPECT_FALSE (broadcaster.postFromAudioThread (MessageId::presetLoadStarted));

    broadcaster.enableAudioThreadPosting();
    int accepted = 0;
    // The loop does not run in between, so the queue fills up and later posts are refused. The
    // exact capacity is left open; some posts must be accepted and some refused.
    for (int i = 0; i < 200; ++i)
        accepted += broadcaster.postFromAudioThread (MessageId::presetLoadStarted) ? 1 : 0;

    EXPECT_GT (accepted, 0);
    EXPECT_LT (accepted, 200);
    // The listener gets one call for each accepted post; equal messages are not merged.
    ASSERT_TRUE (pumpUntil ([&] { return postedListener.calls.load() == accepted; }));
    // This last message is still pending when the listener is removed; the pump in TearDown()
    // clears it.
    EXPECT_TRUE (broadcaster.postFromAudioThread (MessageId::presetLoadStarted)); // room again

    broadcaster.removeListener (&postedListener);
}
} // namespace
