#pragma once

#include "LFOModDestComboBox.h"
#include "WaveDisplay.h"
#include "WaveSelectorButtons.h"
#include "engine/processor/MessageListener.h"
#include "ui/browser/ToggleButtonSwitch.h"
#include "ui/foundation/NumberParamSlider.h"
#include "engine/parameters/ParamListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class RumblixAudioProcessorEditor;

/** The "LFO" tab of the Mod panel, editing the voice's LFO ("synth0-voice0-LFO1"):
    rate (free in Hz, or in note divisions while "BPM" is on: only the matching rate
    control shows), bipolar mode, fade-in, wave shape (buttons and the wave display),
    and for both outputs a destination chooser and an amount.

    Fixed layout in pixels, whatever the tab's size. The host-sync switch may be
    flipped from any thread (automation, presets); its value is stored atomically and
    the rate controls are swapped on the message thread. Message 26 of the modulation
    manager (posted) refreshes both destination names. Message thread otherwise.
*/
class LFOTab : public juce::Component, public orv::ParamListener, public orv::MessageListener
{
public:
    static constexpr int separatorY = 133;
    static constexpr int rateColumnRight = 139;
    static constexpr int destinationSeparatorX = 240;

    LFOTab (RumblixAudioProcessorEditor& editor);
    ~LFOTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void paramValueChanged (juce::RangedAudioParameter* parameter, float normalisedValue) override;
    void handleMessage (const orv::Message& message) override;

    bool isHostSynced() const noexcept { return hostSync.load(); }

    const juce::Colour colour;

    // Children, in the order they are built.
    ToggleButtonSwitch syncSwitch;
    ToggleButtonSwitch bipolarSwitch;
    WaveSelectorButtons waveSelector;
    NumberParamSlider rateBpmSlider;
    NumberParamSlider rateHzSlider;
    NumberParamSlider fadeInSlider;
    WaveDisplay waveDisplay;
    LFOModDestComboBox destinationBox1;
    NumberParamSlider amountSlider1;
    LFOModDestComboBox destinationBox2;
    NumberParamSlider amountSlider2;

private:
    void updateRateControls();

    RumblixAudioProcessorEditor& editor;
    std::atomic<bool> hostSync { true };
    juce::RangedAudioParameter* hostSyncParameter = nullptr;
    juce::RangedAudioParameter* bipolarParameter = nullptr;
    std::unique_ptr<juce::ButtonParameterAttachment> syncAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> bipolarAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOTab)
};
