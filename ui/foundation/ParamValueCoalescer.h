#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace orv
{
/** Watches one host parameter and hands its newest value (normalised) to a callback
    on the message thread: at once when the change is made on the message thread,
    otherwise once per turn of the message loop however many changes arrived.

    parameterValueChanged runs on whatever thread changed the parameter (the audio
    thread included) and only stores the value and triggers an update.
*/
class ParamValueCoalescer : public juce::AudioProcessorParameter::Listener, public juce::AsyncUpdater
{
public:
    using Callback = std::function<void (juce::RangedAudioParameter*, float)>;

    explicit ParamValueCoalescer (Callback callbackToUse);
    ~ParamValueCoalescer() override;

    /** Starts watching; the current value becomes the newest value. Once only. */
    void attach (juce::RangedAudioParameter* parameterToWatch);
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    std::atomic<float> newestValue { 0.0f };
    Callback callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamValueCoalescer)
};
} // namespace orv
