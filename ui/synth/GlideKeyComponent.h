#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One key of the glide keyboard, always drawn the same way (a panel-coloured key with
    a grey outline); it takes no clicks and no focus. Message thread only. */
class GlideKeyComponent : public juce::Component
{
public:
    GlideKeyComponent();
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlideKeyComponent)
};
