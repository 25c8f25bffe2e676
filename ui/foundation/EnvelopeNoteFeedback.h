#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The 8 x 8 dot that runs along an envelope curve while a note plays: a filled
    circle in one colour over the whole component. It takes no clicks.

    Pixels; message thread only.
*/
class EnvelopeNoteFeedback : public juce::Component
{
public:
    explicit EnvelopeNoteFeedback (juce::Colour colour);

    void paint (juce::Graphics& g) override;

    juce::Colour getColour() const noexcept { return colour; }

private:
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeNoteFeedback)
};
