#pragma once

#include "ui/foundation/FilterComboBoxLNF.h"
#include "ui/foundation/RoundedButton.h"
#include "ui/synth/InnerPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class DryWetParamControls;
class FilterResponse;
class ParamComboBox;
class RumblixAudioProcessorEditor;

/** The voice filter's card: the type in a combo with one icon per type (where other
    cards show their title), key follow as a round toggle, cutoff and resonance by
    dragging the handle of the response display, and the oscillator and sampler
    amounts that pass through the filter as a dry/wet pair. A darker area lies behind
    the upper 77 % of the card.

    Pixels; message thread only (parameter changes arrive through the attachments).
*/
class FilterPanel : public InnerPanel
{
public:
    static constexpr const char* moduleID = "synth0-voice0-AnalogFilter1";

    FilterPanel (RumblixAudioProcessorEditor& owner);
    ~FilterPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The type combo stands where the title would be: no title is drawn. */
    void drawTitle (juce::Graphics&, juce::Rectangle<int>) override {}

    /** The darker area behind the combo, the button and the display. */
    juce::Rectangle<int> getDarkArea() const noexcept;

    ParamComboBox& getTypeCombo() noexcept { return *typeCombo; }
    orv::RoundedButton& getKeyFollowButton() noexcept { return keyFollowButton; }
    DryWetParamControls& getDryWet() noexcept { return *dryWet; }
    FilterResponse& getResponse() noexcept { return *response; }
    FilterComboBoxLNF& getTypeLookAndFeel() noexcept { return typeLookAndFeel; }

private:
    FilterComboBoxLNF typeLookAndFeel;
    std::unique_ptr<ParamComboBox> typeCombo;
    orv::RoundedButton keyFollowButton;
    std::unique_ptr<juce::ButtonParameterAttachment> keyFollowAttachment;
    std::unique_ptr<DryWetParamControls> dryWet;
    std::unique_ptr<FilterResponse> response;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};
