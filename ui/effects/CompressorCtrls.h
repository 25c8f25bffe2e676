#pragma once

#include "CompressorVisualizer.h"
#include "ui/foundation/FXControls.h"
#include "ui/foundation/ParamKnob.h"
#include "ui/foundation/RoundedButton.h"
#include "ui/foundation/XYParamControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The compressor effect's panel: the level and gain-reduction history under a
    vertical threshold pad, a "Sidechain" toggle in the 42 px band below the pad, and
    the Ratio, Release and Output knobs in a row below a 189 px top area. It has no
    low/high cut slider. The pad and the toggle are recoloured towards grey by the
    fade; the rest fades as registered widgets. Pixels; message thread only.
*/
class CompressorCtrls : public FXControls
{
public:
    static constexpr int topArea = 189;
    static constexpr int sidechainBand = 42;

    /** Builds the panel with its fade applied: 0 when effectOn, else 1. */
    CompressorCtrls (RumblixAudioProcessorEditor& editor, const ModuleInfo& info, bool effectOn);
    ~CompressorCtrls() override;

    void layoutControls() override;
    void fadeUpdated() override;

    std::unique_ptr<ParamKnob> ratioKnob;
    std::unique_ptr<ParamKnob> releaseKnob;
    std::unique_ptr<ParamKnob> outputKnob;
    std::unique_ptr<XYParamControl> thresholdPad;
    orv::RoundedButton sidechainButton;
    // After the button: the attachment detaches from it when destroyed.
    std::unique_ptr<juce::ButtonParameterAttachment> sidechainAttachment;
    std::unique_ptr<CompressorVisualizer> visualiser;

    /** The pad's current theme colours (line, thumb fill, thumb text). */
    juce::Colour padColour, padFillColour, padTextColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorCtrls)
};
