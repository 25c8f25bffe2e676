#pragma once

#include "ui/foundation/XYParamControl.h"
#include "ui/main/InViewWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

namespace orv
{
class TectraOscillator;
}

/** The sub-oscillator's spectrum: up to four bars (the fundamental of the played
    pitch class in the lowest octave, 32.70 .. 61.74 Hz, and its 2nd to 4th
    harmonics) on a log axis from 30 to 260 Hz, with two pads over it: "Sub" left of
    64 Hz (the fundamental's level) and "Main Bass" right of it (harmonic weighting
    across, harmonic level up). Bar heights are the levels in dB through the sub
    level's range, skewed so that -8 dB is half height; a note class outside 0..11
    draws no bars, and neither does silence (no voice sounding: at start and once a
    release has run out).

    Message thread only. The module's note class and the synth manager's sounding
    flag are atomics the audio thread writes; a 25 ms timer reads them while the
    display is showing.
*/
class TectraDisplay : public juce::Component, private juce::Timer
{
public:
    TectraDisplay (RumblixAudioProcessorEditor& editor, const juce::String& subLevelID,
                   const juce::String& overtonesLevelID, const juce::String& intensityID, const juce::String& moduleID);
    ~TectraDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Frequency (Hz) to a proportion of the width; the tab sets it. */
    std::function<float (float)> freqToNormalizedPosition;

    /** One poll of the module's note class (-1 while no voice sounds), as the timer runs it. */
    void pollNote();
    int getNoteIndex() const noexcept { return noteIndex; }
    bool isPolling() const noexcept { return isTimerRunning(); }

    struct Bar
    {
        float frequency, height;
    };
    /** The bars paint draws at the display's size: frequency (Hz) and height (px),
        fundamental first; bars of height 0 are left out. */
    std::vector<Bar> getBars() const;

    XYParamControl& getSubPad() noexcept { return *subPad; }
    XYParamControl& getMainPad() noexcept { return *mainPad; }
    const juce::NormalisableRange<float>& getLevelRange() const noexcept { return levelRange; }

    static constexpr int pollIntervalMs = 25;
    static constexpr float splitFrequency = 64.0f;

private:
    void timerCallback() override { pollNote(); }
    void updatePolling();
    std::unique_ptr<juce::ParameterAttachment> attach (juce::RangedAudioParameter* parameter, float& cachedValue);

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<XYParamControl> subPad, mainPad;
    juce::RangedAudioParameter* subLevelParam = nullptr;
    juce::RangedAudioParameter* overtonesLevelParam = nullptr;
    juce::RangedAudioParameter* intensityParam = nullptr;
    juce::NormalisableRange<float> levelRange { 0.0f, 1.0f }, harmonicsRange { 0.0f, 1.0f };
    orv::TectraOscillator* tectraModule = nullptr;
    float subLevel = 0.0f, overtonesLevel = 0.0f, intensity = 0.0f;
    std::unique_ptr<juce::ParameterAttachment> subLevelAttachment, overtonesLevelAttachment, intensityAttachment;
    int noteIndex = -1;
    InViewWatcher watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TectraDisplay)
};
