#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One key of the sub-oscillator's keyboard: a small rounded key, lit in the
    sub-oscillator's colour while its note plays. Ignores the mouse.

    Message thread only.
*/
class TectraKeyComponent : public juce::Component
{
public:
    TectraKeyComponent();
    ~TectraKeyComponent() override;

    void paint (juce::Graphics& g) override;

    bool lit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TectraKeyComponent)
};
