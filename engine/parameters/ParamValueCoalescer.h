#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orv
{
/** Watches one host parameter and hands its newest value (normalised) to a callback
    on the message thread: at once when the change is made on the message thread,
    otherwise once per turn of the message loop however many changes arrived.

    parameterValueChanged runs on whatever thread changed the parameter (the audio
    thread included) and only stores the value and triggers an update.

    Each delivery runs under the lock of a gate that the coalescers of one listener
    share. While another thread holds the gate (a host restoring a state on its own
    thread), a delivery is not made but waits for the last hold to end; it is then
    made with the newest value, unless the coalescer was detached meanwhile. detach
    may run on any thread; the coalescer itself is deleted on the message thread, or
    where no message loop could be calling it.
*/
class ParamValueCoalescer : public juce::AudioProcessorParameter::Listener, public juce::AsyncUpdater
{
public:
    using Callback = std::function<void (juce::RangedAudioParameter*, float)>;

    /** Shared by the coalescers of one listener; outlives the listener while a
        coalescer still refers to it. */
    struct Gate
    {
        /** Deliveries on other threads wait until release; a thread may hold more than once. */
        void hold();
        /** Ends one hold of this thread; after the last one the waiting deliveries are made. */
        void release();

        juce::CriticalSection lock;
        juce::Array<juce::Thread::ThreadID> holders;
        std::vector<ParamValueCoalescer*> waiting;
    };

    explicit ParamValueCoalescer (Callback callbackToUse, std::shared_ptr<Gate> gateToShare = nullptr);
    ~ParamValueCoalescer() override;

    /** Starts watching; the current value becomes the newest value. Once only. */
    void attach (juce::RangedAudioParameter* parameterToWatch);
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    /** Stops watching for good: when this returns, no delivery is running on another
        thread and none is made later. Any thread but the audio thread. */
    void detach();

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    std::atomic<float> newestValue { 0.0f };
    Callback callback;
    std::shared_ptr<Gate> gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamValueCoalescer)
};
} // namespace orv
