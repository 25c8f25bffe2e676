#pragma once

#include "FXComboBox.h"
#include "WaveshaperDisplay.h"
#include "ui/foundation/FXControls.h"
#include "ui/foundation/MinimalComboBoxLAF.h"
#include "ui/foundation/ParamKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The waveshaper effect's panel: the transfer-curve display over the fold-type box,
    the low/high cut slider of the base, and the Drive and Gain knobs centred 36 px
    apart in a row below the 189 px top area. Pixels; message thread only.
*/
class WaveshaperCtrls : public FXControls
{
public:
    static constexpr int topArea = 189;

    /** Builds the panel with its fade applied: 0 when effectOn, else 1. */
    WaveshaperCtrls (RumblixAudioProcessorEditor& editor, const ModuleInfo& info, bool effectOn);
    ~WaveshaperCtrls() override;

    void layoutControls() override;
    void fadeUpdated() override { repaint(); }

    ParamKnob driveKnob;
    ParamKnob gainKnob;
    FXComboBox typeBox;
    MinimalComboBoxLAF typeBoxLook;
    std::unique_ptr<WaveshaperDisplay> display;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveshaperCtrls)
};

/** Builds a waveshaper panel into `panel` (replacing what it held). */
void makeWaveshaperControls (std::unique_ptr<FXControls>& panel, RumblixAudioProcessorEditor& editor,
                             const ModuleInfo& info, const bool& effectOn);
