#pragma once

#include "ui/foundation/ControlHandle.h"

class RumblixAudioProcessorEditor;

/** The disc that rides on a macro-page arc knob: a 68-pixel disc with the macro's
    letter, a white halo that grows to 90 pixels while hovered, a brightening while
    pressed and a soft cached drop shadow (radius 40, blurred only when resized). The
    component is 136 x 136 pixels so the shadow and halo fit; the letter is centred in it.
    Colours come from the blob (white disc, black letter until they arrive).

    Pixels; message thread only.
*/
class MacroSliderHandle : public ControlHandle
{
public:
    static constexpr int discSize = 68;
    static constexpr int componentSize = 136;

    explicit MacroSliderHandle (RumblixAudioProcessorEditor& editor);
    ~MacroSliderHandle() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Path getHandlePath() const override;

    /** The disc rectangle set by resized. */
    juce::Rectangle<float> getDisc() const noexcept { return disc; }

    juce::String text { "A" };
    juce::Colour discColour { juce::Colours::white };
    juce::Colour textColour { juce::Colours::black };

private:
    juce::Rectangle<float> disc;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroSliderHandle)
};
