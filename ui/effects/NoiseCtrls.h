#pragma once

#include "FXComboBox.h"
#include "NoiseAnimation.h"
#include "ui/foundation/FXControls.h"
#include "ui/foundation/FilterComboBoxLNF.h"
#include "ui/foundation/ParamKnob.h"

#include <memory>

class RumblixAudioProcessorEditor;

/** The controls of a noise effect module: the particle cloud in a 159 px top area,
    the recording chooser overlapping its lower edge, and the Amount and Balance knobs
    below, with the base's low/high cut slider. Built fully faded from the module's
    on/off state. Pixels; message thread only.
*/
class NoiseCtrls : public FXControls, public juce::ComboBox::Listener
{
public:
    static constexpr int topHeight = 159;

    NoiseCtrls (RumblixAudioProcessorEditor& editor, ModuleInfo info, const bool& effectOn,
                std::optional<std::uint32_t> particleSeed = {});
    ~NoiseCtrls() override;

    void layoutControls() override;
    void comboBoxChanged (juce::ComboBox*) override {}

    ParamKnob amountKnob;
    ParamKnob balanceKnob;
    FXComboBox typeBox;
    FilterComboBoxLNF typeBoxLook;
    NoiseAnimation animation;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseCtrls)
};

/** Builds a noise panel for the module, its fade applied from effectOn. */
void makeNoiseControls (std::unique_ptr<FXControls>& panel, RumblixAudioProcessorEditor& editor, const ModuleInfo& info,
                        const bool& effectOn);
