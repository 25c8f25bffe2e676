#pragma once

#include "ui/main/MacroSliderHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** One of the macro page's two large knobs: a 100-degree arc bound to a macro
    parameter, with a MacroSliderHandle disc riding on it at the current value. The
    left knob (orientation 0) draws the left side of its circle, the right knob
    (orientation 1) the right side; both rise upwards. A vertical drag of the arc's
    chord length (427 pixels in a 236 x 562 knob) covers the whole range; the handle's
    mouse events drive the slider too.

    Angles in radians clockwise from 12 o'clock; pixels. Message thread only (a host
    change reaches it through the parameter attachment's asynchronous update).
*/
class ArcSlider : public juce::Slider
{
public:
    enum Orientation
    {
        left = 0,
        right = 1
    };

    ArcSlider (RumblixAudioProcessorEditor& editor, juce::String parameterID, Orientation orientation,
               juce::StringRef letter);
    ~ArcSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The centre of the arc's circle, in the slider's coordinates. */
    juce::Point<float> getArcCentre() const noexcept { return arcBounds.toFloat().getCentre(); }

    float arcDiameter = 0.0f;
    float arcRadius = 0.0f;
    float valueAngle = 0.0f;
    juce::Rectangle<int> arcBounds;
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    Orientation orientation;
    MacroSliderHandle handle;

private:
    void placeHandle();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArcSlider)
};
