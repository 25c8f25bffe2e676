#pragma once

#include "DistortionAnimation.h"
#include "FXComboBox.h"
#include "ui/foundation/FXControls.h"
#include "ui/foundation/FilterComboBoxLNF.h"
#include "ui/foundation/ParamKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The distortion effect's panel: the bolt animation over the flavour box, the
    low/high cut slider of the base, and the Drive, crunch and Gain knobs in a row
    below a 189 px top area. The crunch knob's caption names what crunch does in the
    chosen flavour. Pixels; message thread only.
*/
class TubeDistortionCtrls : public FXControls, private juce::ComboBox::Listener
{
public:
    static constexpr int topArea = 189;

    /** Builds the panel with its fade applied: 0 when effectOn, else 1. */
    TubeDistortionCtrls (RumblixAudioProcessorEditor& editor, const ModuleInfo& info, bool effectOn);
    ~TubeDistortionCtrls() override;

    void layoutControls() override;
    void fadeUpdated() override { repaint(); }

    /** The crunch caption for a flavour's item id (1..6); "Crunch" for anything else. */
    static juce::String crunchCaptionFor (int itemId);
    void updateCrunchCaption();

    ParamKnob driveKnob;
    ParamKnob crunchKnob;
    ParamKnob gainKnob;
    FXComboBox typeBox;
    FilterComboBoxLNF typeBoxLook;
    DistortionAnimation animation;

private:
    void comboBoxChanged (juce::ComboBox* box) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubeDistortionCtrls)
};
