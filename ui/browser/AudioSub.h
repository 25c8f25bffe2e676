#pragma once

#include "ui/browser/ToggleButtonSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The "Audio Settings" sub-page: nine switches. Seven are settings of the
    "GlobalSettings" tree (read when the page is built, written and applied to the
    engine on a click); "Optimize Tectra Phase" and "Soft-clip Tectra" are bound to
    their host parameters (a missing parameter leaves its switch disabled and unbound).
    Message thread only.
*/
class AudioSub : public juce::Component
{
public:
    explicit AudioSub (RumblixAudioProcessorEditor& editor);
    ~AudioSub() override;

    void resized() override;

    RumblixAudioProcessorEditor& editor;
    ToggleButtonSwitch copyImportedSamples;
    ToggleButtonSwitch bypassAttackSampler;
    ToggleButtonSwitch crossfadeSample;
    ToggleButtonSwitch phaseAlignEngines;
    ToggleButtonSwitch optimizeTectraPhase;
    ToggleButtonSwitch softClipTectra;
    ToggleButtonSwitch declickAttack;
    ToggleButtonSwitch filterDcFix;
    ToggleButtonSwitch classicMacros;

    juce::RangedAudioParameter* phaseOptParameter = nullptr;
    std::unique_ptr<juce::ButtonParameterAttachment> phaseOptAttachment;
    juce::RangedAudioParameter* softClipParameter = nullptr;
    std::unique_ptr<juce::ButtonParameterAttachment> softClipAttachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSub)
};
