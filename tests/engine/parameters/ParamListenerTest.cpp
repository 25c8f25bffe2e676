#include "engine/parameters/ParamTestProcessor.h"
#include "engine/parameters/ParamListener.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct RecordingListener : orv::ParamListener
{
    void paramValueChanged (juce::RangedAudioParameter* p, float value) override
    {
        parameters.push_back (p);
        values.push_back (value);
    }

    void stop() { stopListeningToParams(); }

    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<float> values;
};

void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

struct ParamListenerFixture : ::testing::Test
{
    ParamTestProcessor processor;
    juce::RangedAudioParameter* volume = processor.paramManager.getParameter ("master2-master0-Output1-level");
};
} // namespace

TEST_F (ParamListenerFixture, DeliversTheCurrentValueAtOnceAndIgnoresRepeats)
{
    RecordingListener listener;
    listener.listenToParam (volume);
    listener.listenToParam (volume);
    listener.listenToParam (nullptr);
    ASSERT_EQ (listener.values.size(), 1u);
    EXPECT_EQ (listener.parameters[0], volume);
    EXPECT_FLOAT_EQ (listener.values[0], volume->getValue());
}

TEST_F (ParamListenerFixture, MessageThreadChangesArriveInsideTheCall)
{
    RecordingListener listener;
    listener.listenToParam (volume);
    volume->setValueNotifyingHost (0.25f);
    ASSERT_EQ (listener.values.size(), 2u);
    EXPECT_FLOAT_EQ (listener.values.back(), 0.25f);
}

TEST_F (ParamListenerFixture, ConcurrentChangesFromAnotherThreadArriveAsTheNewestValueOnly)
{
    RecordingListener listener;
    listener.listenToParam (volume);

    std::thread changer ([this] {
        for (int i = 1; i <= 100; ++i)
            volume->setValueNotifyingHost (static_cast<float> (i) / 100.0f);
    });
    changer.join();
    EXPECT_EQ (listener.values.size(), 1u); // nothing on the changing thread

    pumpMessages();
    ASSERT_GE (listener.values.size(), 2u);
    EXPECT_LE (listener.values.size(), 3u);
    EXPECT_FLOAT_EQ (listener.values.back(), 1.0f);
}

TEST_F (ParamListenerFixture, NothingArrivesAfterTheListIsEmptiedOrTheListenerIsGone)
{
    auto listener = std::make_unique<RecordingListener>();
    listener->listenToParam (volume);

    std::thread ([this] { volume->setValueNotifyingHost (0.5f); }).join();
    listener->stop();
    pumpMessages();
    EXPECT_EQ (listener->values.size(), 1u);

    listener->listenToParam (volume); // registers afresh: delivered at once
    EXPECT_EQ (listener->values.size(), 2u);

    std::thread ([this] { volume->setValueNotifyingHost (0.75f); }).join();
    listener.reset();
    pumpMessages(); // the queued update must find nobody
    SUCCEED();
}

namespace
{
/** Counts deliveries and keeps the newest value, readable from any thread. On demand
    the next delivery stays inside the call for a while (up to a fifth of a second),
    noting whether another thread ended its part meanwhile. */
struct SlowListener : orv::ParamListener
{
    void paramValueChanged (juce::RangedAudioParameter*, float value) override
    {
        newest = value;
        ++count;
        if (stayInside.exchange (false))
        {
            entered.signal();
            if (otherThreadDone.wait (200))
                otherThreadFinishedWhileInside = true;
        }
    }

    void stop() { stopListeningToParams(); }

    std::atomic<int> count { 0 };
    std::atomic<float> newest { 0.0f };
    std::atomic<bool> stayInside { false }, otherThreadFinishedWhileInside { false };
    juce::WaitableEvent entered, otherThreadDone;
};

/** Runs the message loop until the job on a second thread has finished. */
template <typename Job>
void runBesideTheMessageLoop (Job&& job)
{
    std::atomic<bool> done { false };
    std::thread other ([&] {
        job();
        done = true;
    });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    other.join();
    pumpMessages();
}
} // namespace

TEST_F (ParamListenerFixture, ConcurrentStopWaitsForADeliveryRunningOnTheMessageThread)
{
    // A host's thread stops the listener (a restore begins) while the message thread is
    // inside a delivery: nothing may run on, or be deleted under, that delivery.
    SlowListener listener;
    listener.listenToParam (volume);
    listener.stayInside = true;

    runBesideTheMessageLoop ([&] {
        volume->setValueNotifyingHost (0.5f);
        ASSERT_TRUE (listener.entered.wait (5000));
        listener.stop();
        listener.otherThreadDone.signal();
    });

    EXPECT_FALSE (listener.otherThreadFinishedWhileInside);
    EXPECT_EQ (listener.count, 2);
}

TEST_F (ParamListenerFixture, ConcurrentHeldDeliveriesWaitAndThenCarryTheNewestValueUnlessTheParameterWasDropped)
{
    struct Case
    {
        bool stopWhileHeld;
        int deliveriesAfter;
    };
    for (const auto& [stopWhileHeld, deliveriesAfter] : { Case { false, 2 }, Case { true, 1 } })
    {
        SlowListener listener;
        listener.listenToParam (volume);
        std::atomic<int> whileHeld { -1 };

        runBesideTheMessageLoop ([&] {
            {
                const orv::ParamListener::ScopedDeliveryHold hold (listener);
                volume->setValueNotifyingHost (0.25f);
                volume->setValueNotifyingHost (0.75f);
                std::this_thread::sleep_for (std::chrono::milliseconds (100)); // the message loop runs
                whileHeld = listener.count.load();
                if (stopWhileHeld)
                    listener.stop();
            }
        });

        EXPECT_EQ (whileHeld, 1) << stopWhileHeld; // only the first, at registration
        EXPECT_EQ (listener.count, deliveriesAfter) << stopWhileHeld;
        if (! stopWhileHeld)
        {
            EXPECT_FLOAT_EQ (listener.newest, 0.75f);
        }
    }
}
