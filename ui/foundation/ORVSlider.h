#pragma once

#include "FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A framework slider of the two-value horizontal style without text box, used inside
    TwoValueSlider only as a carrier of colours, of the fade amount and of the
    look-and-feel's slider layout; it is never shown. Message thread only.
*/
class ORVSlider : public juce::Slider, public FadingComp
{
public:
    ORVSlider();
    ~ORVSlider() override;

    /** Nothing to recolour: the owner paints with the fade amount. */
    void fadeChanged() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORVSlider)
};
