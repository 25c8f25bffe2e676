#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the two-value slider: an 8-pixel thumb radius, a slider area 13 pixels
    in from each side and no text box, and the track's inner-shadow picture (a
    three-slice image) the slider paints over its track. Message thread only.
*/
class ORVSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    ORVSliderLookAndFeel();
    ~ORVSliderLookAndFeel() override;

    int getSliderThumbRadius (juce::Slider&) override;
    /** Slider area (radius + 5, 0, width - 2 x radius - 10, height), never negative;
        the text box is empty. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    const juce::Image& getTrackShadow() const noexcept { return trackShadow; }

private:
    juce::Image trackShadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORVSliderLookAndFeel)
};
