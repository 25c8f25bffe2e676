#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The soft pill behind a hovered IconTextButton: fills its bounds as a rounded
    rectangle (corner size half its height) in `colour` at alpha 0x1a, whatever the
    colour's own alpha. Never takes mouse clicks; its owner fades it in and out.
    Message thread only.
*/
class FadingBackground : public juce::Component
{
public:
    FadingBackground();
    ~FadingBackground() override;

    void paint (juce::Graphics& g) override;

    juce::Colour colour{0x00000000};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadingBackground)
};
