#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the master volume fader: no track (its owner paints the column), a white
    32 x 16 px handle with three grey grip lines, at 75 % alpha unless the pointer is
    over the slider. The thumb travels from 8 px below the slider's top to 8 px above
    its bottom.

    Message thread only (painting).
*/
class VolumeMaximizerSliderVolumeStyle : public juce::LookAndFeel_V2
{
public:
    VolumeMaximizerSliderVolumeStyle() = default;
    ~VolumeMaximizerSliderVolumeStyle() override;

    static constexpr int travelInset = 8;

    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                                     juce::Slider&) override {}
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    /** The slider area of a vertical slider of both column styles. */
    static juce::Slider::SliderLayout insetLayout (juce::Slider& slider);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeMaximizerSliderVolumeStyle)
};
