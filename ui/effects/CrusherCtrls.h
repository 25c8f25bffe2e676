#pragma once

#include "CrusherAnimation.h"
#include "FXComboBox.h"
#include "ui/foundation/FXControls.h"
#include "ui/foundation/FilterComboBoxLNF.h"
#include "ui/foundation/ParamKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The crusher effect's panel: the stepped-sine animation over the type box, the
    low/high cut slider of the base, and the Decimation and Bit Mode knobs (72 x 104)
    centred in a row below the 160 px top area. Pixels; message thread only.
*/
class CrusherCtrls : public FXControls, private juce::ComboBox::Listener
{
public:
    static constexpr int topArea = defaultTopAreaHeight;

    /** Builds the panel with its fade applied: 0 when effectOn, else 1. */
    CrusherCtrls (RumblixAudioProcessorEditor& editor, const ModuleInfo& info, bool effectOn);
    ~CrusherCtrls() override;

    void layoutControls() override;

    ParamKnob decimationKnob;
    ParamKnob bitModeKnob;
    FXComboBox typeBox;
    FilterComboBoxLNF typeBoxLook;
    CrusherAnimation animation;

private:
    void comboBoxChanged (juce::ComboBox*) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrusherCtrls)
};
