#pragma once

#include "ui/foundation/ControlHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RumblixAudioProcessorEditor;

namespace BlobMixer
{
/** The blob editor's horizontal slider: a 12-pixel track with an accent value bar and a
    round handle (a ControlHandle child whose presses and drags reach the slider). A
    drag moves the value by the distance moved: the whole range over the handle's travel
    width. No menu, double-click reset or text entry; control- and right-clicks do
    nothing. `onVisualChange` is called whenever the row showing its value should
    repaint. Pixels; message thread only.
*/
class Slider : public juce::Slider, private juce::Value::Listener
{
public:
    Slider (RumblixAudioProcessorEditor& editor, double minimum, double maximum, int decimals);
    ~Slider() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumDecimals() const noexcept { return decimals; }
    ControlHandle& getHandle() noexcept { return thumb; }
    juce::Rectangle<float> getTrackArea() const noexcept { return trackArea; }
    juce::Rectangle<float> getValueBarArea() const noexcept { return valueBarArea; }
    /** The value's place along the slider, 0 to 1. */
    double getProportion();

    std::function<void()> onVisualChange;

private:
    void valueChanged (juce::Value&) override;
    void placeHandle();
    static bool isIgnoredClick (const juce::MouseEvent& e) noexcept;

    ControlHandle thumb;
    juce::Image trackShadow;
    float travelX = 0.0f, travelY = 0.0f, travelWidth = 0.0f, travelHeight = 16.0f;
    juce::Rectangle<float> trackArea, valueBarArea;
    int decimals = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};
} // namespace BlobMixer
