#pragma once

#include "TapeAnimation.h"
#include "ui/foundation/FXControls.h"
#include "ui/foundation/ParamKnob.h"
#include "ui/foundation/ParamSlider.h"

class RumblixAudioProcessorEditor;

/** The controls of a tape effect module: the cassette animation in the top area, the
    Drive knob and the Hiss ("noise") and Wobble sliders beside it below, and the
    base's low/high cut slider. Built fully faded from the module's on/off state.
    Pixels; message thread only.
*/
class TapeDriveCtrls : public FXControls
{
public:
    TapeDriveCtrls (RumblixAudioProcessorEditor& editor, ModuleInfo info, const bool& effectOn);
    ~TapeDriveCtrls() override;

    void layoutControls() override;

    ParamKnob driveKnob;
    ParamSlider hissSlider;
    ParamSlider wobbleSlider;
    TapeAnimation animation;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeDriveCtrls)
};
