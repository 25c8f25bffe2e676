#pragma once

#include "ui/browser/ComboBox.h"
#include "ui/browser/ToggleButtonSwitch.h"
#include "ui/foundation/NumberParamSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The "Note Settings" sub-page: the three global tuning parameters (global tune, fine
    tune, A2 in Hz) as number sliders, the octave offset, tuning scale and phase reset
    combos and the note-velocity and Tectra-glide switches. Settings are read when the
    page is built; a change is written to the "GlobalSettings" tree and applied at once.
    Message thread only.
*/
class NotesSub : public juce::Component
{
public:
    explicit NotesSub (RumblixAudioProcessorEditor& editor);
    ~NotesSub() override;

    void resized() override;

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<NumberParamSlider> globalTune;
    std::unique_ptr<NumberParamSlider> fineTune;
    std::unique_ptr<NumberParamSlider> a2InHz;
    ToggleButtonSwitch noteVelocity;
    ToggleButtonSwitch tectraGlide;
    orv::ComboBox octaveOffset;
    orv::ComboBox phaseReset;
    orv::ComboBox tuningScale;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotesSub)
};
