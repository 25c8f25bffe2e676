/*
 * Checks when a ParamListener passes parameter values on. Registering delivers the current value
 * at once, and a change on the message thread arrives inside the call. A change on another thread
 * is held until messages are dispatched and then arrives merged into the newest value.
 * RecordingListener stores each delivery, so the tests count entries, the first of which comes
 * from registering.
 */
#include "engine/parameters/ParamTestProcessor.h"
#include "ui/foundation/ParamListener.h"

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
    // Registering the same parameter again, or a null one, adds nothing, so one delivery remains.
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
    // The first entry comes from registering. The hundred changes may add one or two more, but not
    // one each.
    EXPECT_LE (listener.values.size(), 3u);
    EXPECT_FLOAT_EQ (listener.values.back(), 1.0f);
}

TEST_F (ParamListenerFixture, NothingArrivesAfterTheListIsEmptiedOrTheListenerIsGone)
{
    auto listener = std::make_unique<RecordingListener>();
    listener->listenToParam (volume);

    // Joining before stop() leaves an update pending, which the emptied list must then swallow
    // during the pump.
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
