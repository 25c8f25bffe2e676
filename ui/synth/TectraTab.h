#pragma once

#include "FrequencyLegendOverlay.h"
#include "TectraDisplay.h"
#include "TectraKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RumblixAudioProcessorEditor;

/** The sub-oscillator tab of the Sound panel: the spectrum display with its "Sub"
    and "Main Bass" pads on a log axis from 30 to 260 Hz, the keyboard below it and
    the frequency legend (30, 64, 260 Hz, a line at 64 Hz) over both. The axis maps
    f to ln(1 + 10 (f - 30) / 230) / ln 11, so 64 Hz lies at 0.3785 of the width.

    Message thread only.
*/
class TectraTab : public juce::Component
{
public:
    explicit TectraTab (RumblixAudioProcessorEditor& editor);
    ~TectraTab() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;

    TectraDisplay& getDisplay() noexcept { return display; }
    TectraKeyboard& getKeyboard() noexcept { return keyboard; }
    FrequencyLegendOverlay& getLegend() noexcept { return legend; }
    juce::Rectangle<int> getDisplayArea() const noexcept { return displayArea; }

    /** The axis: frequency (Hz) to a proportion of the width, and back. */
    static float frequencyToAxis (float frequency);
    static float axisToFrequency (float position);

    static constexpr const char* subLevelID = "synth0-voice0-TectraOscillator1-subLevel";
    static constexpr const char* overtonesLevelID = "synth0-voice0-TectraOscillator1-overtonesLevel";
    static constexpr const char* intensityID = "synth0-voice0-TectraOscillator1-intensity";
    static constexpr const char* moduleID = "synth0-voice0-TectraOscillator1";

private:
    TectraDisplay display;
    TectraKeyboard keyboard;
    FrequencyLegendOverlay legend;
    juce::Rectangle<int> displayArea;
    std::function<float (float)> freqToPosition, positionToFreq;
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TectraTab)
};
