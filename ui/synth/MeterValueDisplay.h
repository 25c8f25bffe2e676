#pragma once

#include "ui/main/InViewWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RumblixAudioProcessorEditor;

namespace orv
{
class Output;
}

/** The output readout in the tone card's title row (140 x 24 px): the current level
    in large type and the held peak with " dB" at the right, both in decibels. A click
    clears the output module's held peak; a peak that does not beat the loudest one seen
    so far is also cleared every 6 s.

    Reads the level and peak live values (linear) every 100 ms while showing and
    repaints only when one moved by more than 0.0001. Time comes from `clock`
    (monotonic milliseconds), which tests replace. Message thread only.
*/
class MeterValueDisplay : public juce::Component, public juce::Timer
{
public:
    static constexpr int intervalMs = 100;
    static constexpr double peakHoldSeconds = 6.0;

    MeterValueDisplay (RumblixAudioProcessorEditor& editor, juce::String moduleId, juce::String levelValueId,
                       juce::String peakValueId);
    ~MeterValueDisplay() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The text of a decibel value: "+12", "+3.5", "-0.0", "-42", or a tab and "-∞"
        at -100 dB and below. */
    static juce::String formatDecibels (float dB);
    /** A linear value in decibels, floored at -100 (silence for 0 or less). */
    static float toDecibels (float linear) noexcept;

    float getPeak() const noexcept { return peak; }
    float getLevel() const noexcept { return level; }
    float getHighestPeak() const noexcept { return highestPeak; }
    orv::Output* getOutputModule() const noexcept { return outputModule; }

    /** Monotonic milliseconds. */
    std::function<double()> clock { [] { return juce::Time::getMillisecondCounterHiRes(); } };

    static constexpr const char* helpText = "Shows the peak and current output volume in decibels. Click to reset the peak";

protected:
    /** A live value through the synth manager. */
    virtual float readValue (const juce::String& valueId);

private:
    void clearModulePeak();
    void updateTimer();

    RumblixAudioProcessorEditor& editor;
    juce::String moduleId, levelValueId, peakValueId;
    float peak = 0.0f;
    float level = 0.0f;
    double peakTime = 0.0;
    float highestPeak = 0.0f;
    orv::Output* outputModule = nullptr;
    InViewWatcher showingWatcher { *this, [this] { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterValueDisplay)
};
