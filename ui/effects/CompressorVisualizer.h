#pragma once

#include "ui/foundation/FadingComp.h"
#include "ui/main/InViewWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

/** The compressor's scrolling history: every 33 ms (while showing) the picture moves
    one pixel right and a new column enters at the left: a grey bar up to the input
    level ("maxRMS") and the accent trace of the gain reduction ("maxGR"), both placed
    by the threshold parameter's normalisation between y 15 (1) and y h - 55 (0).
    Switching the effect off fades the history out. A drag in the display (where the
    threshold pad leaves it uncovered) sets the threshold from the pointer's height.
    Pixels; message thread only.
*/
class CompressorVisualizer : public juce::Timer, public juce::Component, public FadingComp
{
public:
    static constexpr int intervalMs = 33;

    CompressorVisualizer (RumblixAudioProcessorEditor& editor, const juce::String& moduleId,
                          const juce::String& thresholdId);
    ~CompressorVisualizer() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void fadeChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    const juce::Image& getHistory() const noexcept { return history; }
    float getPreviousReductionY() const noexcept { return previousReductionY; }
    juce::RangedAudioParameter* getThresholdParameter() const noexcept { return threshold; }

    /** Reads a live value by its full path; the synth manager's by default (tests
        replace it). */
    std::function<float (const juce::String&)> readValue;

    const juce::String levelValueId;
    const juce::String reductionValueId;

private:
    void resetHistory();
    float normalise (float v) const;
    void updateTimer();

    juce::RangedAudioParameter* threshold = nullptr;
    std::unique_ptr<juce::ParameterAttachment> thresholdAttachment;
    float previousReductionY = 0.0f;
    juce::Image history;
    bool inGesture = false;
    // Starts the timer when the display comes into view, stops it when it leaves.
    InViewWatcher viewWatcher { *this, [this] { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorVisualizer)
};
