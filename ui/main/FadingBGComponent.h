#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pill behind the record button's icon and label, in its colour at alpha 0x33:
    20 px short of the right edge when idle (state 0), 10 px short when armed (1), full
    width otherwise. The record button fades it with its own alpha. It takes no clicks.
    Pixels; message thread only.
*/
class FadingBGComponent : public juce::Component
{
public:
    FadingBGComponent();

    void paint (juce::Graphics& g) override;

    juce::Colour colour { 0xffe63226 };
    int state = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadingBGComponent)
};
