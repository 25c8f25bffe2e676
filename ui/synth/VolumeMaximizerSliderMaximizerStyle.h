#pragma once

#include "ui/foundation/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Look of the maximizer threshold on the master volume column: two 10 px arrows at
    the slider's outer edges pointing at the value, grey while the maximizer is off
    (threshold above +2.1 dB), else light while hovered or dragged and mid-grey at rest.
    Same thumb travel as the fader.

    Message thread only (painting).
*/
class VolumeMaximizerSliderMaximizerStyle : public juce::LookAndFeel_V2
{
public:
    VolumeMaximizerSliderMaximizerStyle();
    ~VolumeMaximizerSliderMaximizerStyle() override;

    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                                     juce::Slider&) override {}
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    /** The arrows' colour for a threshold value and pointer state. */
    static juce::Colour arrowColour (double thresholdDb, bool hoveredOrDragged);

    std::unique_ptr<orv::Drawable> leftHandle;
    std::unique_ptr<orv::Drawable> rightHandle;
    float lastSliderPos = 0.0f;

private:
    void recolour (juce::Colour colour);

    // The arrows are drawn in white; this is the colour they show now.
    juce::Colour currentColour { juce::Colours::white };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeMaximizerSliderMaximizerStyle)
};
