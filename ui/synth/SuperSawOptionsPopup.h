#pragma once

#include "ui/browser/ToggleButtonSwitch.h"
#include "ui/foundation/MinimalComboBoxLAF.h"
#include "ui/foundation/PopupComponentBetter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NumberParamSlider;
class ParamComboBox;
class ParamSliderFlexible;
class RumblixAudioProcessorEditor;
class StereoWidthParamControl;

/** The "Super Oscillator Options" card (normally 394 x 194 px) of the oscillator's
    stacked super wave: wave type, voices, layout, detune, mix, stereo width and the
    "Classic" model switch. It lives in the editor's main window, is shown and hidden
    by its owner and stays open when the pointer leaves it.

    Pixels; message thread only.
*/
class SuperSawOptionsPopup : public PopupComponentBetter
{
public:
    explicit SuperSawOptionsPopup (RumblixAudioProcessorEditor& editor);
    ~SuperSawOptionsPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    ParamComboBox& getWaveTypeBox() noexcept { return *waveType; }
    NumberParamSlider& getVoicesSlider() noexcept { return *voices; }
    ParamComboBox& getLayoutBox() noexcept { return *layout; }
    ParamSliderFlexible& getDetuneSlider() noexcept { return *detune; }
    ParamSliderFlexible& getMixSlider() noexcept { return *mix; }
    StereoWidthParamControl& getWidthControl() noexcept { return *width; }
    ToggleButtonSwitch& getModelSwitch() noexcept { return modelSwitch; }
    juce::Rectangle<int> getTitleRect() const noexcept { return titleRect; }
    juce::Rectangle<int> getSwitchLabelRect() const noexcept { return switchLabelRect; }

    /** True while the wave-type or layout box shows its menu (the menu lies outside the
        card, so a click in it must not close the card). */
    bool isComboMenuOpen() const;

private:
    RumblixAudioProcessorEditor& editor;
    MinimalComboBoxLAF comboLook;
    std::unique_ptr<ParamComboBox> waveType;
    std::unique_ptr<NumberParamSlider> voices;
    std::unique_ptr<ParamComboBox> layout;
    std::unique_ptr<ParamSliderFlexible> detune;
    std::unique_ptr<ParamSliderFlexible> mix;
    std::unique_ptr<StereoWidthParamControl> width;
    ToggleButtonSwitch modelSwitch;
    std::unique_ptr<juce::ButtonParameterAttachment> modelAttachment;
    juce::Rectangle<int> titleRect, switchLabelRect;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuperSawOptionsPopup)
};
