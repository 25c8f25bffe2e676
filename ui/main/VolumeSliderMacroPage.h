#pragma once

#include "ui/foundation/PollPace.h"
#include "ui/main/InViewWatcher.h"
#include "ui/main/MasterSliderHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The master volume of the macro page: a horizontal slider bound to the output level
    ("master2-master0-Output1-level", decibels) whose handle follows the pointer
    without jumping to it, over a stereo level meter of two bars. Every 25 ms, on the
    message thread, the meter reads the output module's live levels ("...-rms0",
    "...-rms1", linear) and shows them in decibels on the parameter's scale (-100 dB
    for silence); the part of a bar above 0 dB is red.
    Pixels; message thread only.
*/
class VolumeSliderMacroPage : public juce::Slider, public juce::Timer
{
public:
    static constexpr int meterIntervalMs = 25;

    explicit VolumeSliderMacroPage (RumblixAudioProcessorEditor& editor);
    ~VolumeSliderMacroPage() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** The x of a level in decibels on the meter bars. */
    float meterPosition (float decibels) const;
    /** A linear level in decibels, -100 at most quiet and for silence. */
    static float levelToDecibels (float level) noexcept;

    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::String leftMeterId { "master2-master0-Output1-rms0" };
    juce::String rightMeterId { "master2-master0-Output1-rms1" };
    float leftDb = 0.0f, rightDb = 0.0f;
    juce::NormalisableRange<double> meterRange;
    MasterSliderHandle handle;
    juce::Rectangle<float> track;
    float trackLength = 0.0f;
    juce::Rectangle<float> leftBar, rightBar;

    /** Runs the meter timer exactly while the slider is in view (not slid out). */
    void updateMeterTimer();

private:
    PollPace pace { meterIntervalMs };
    InViewWatcher inViewWatcher { *this, [this] { updateMeterTimer(); } };

    void placeHandle();
    void fillLevel (juce::Graphics& g, juce::Rectangle<float> bar, float decibels, float zeroDb) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSliderMacroPage)
};
