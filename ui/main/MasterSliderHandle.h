#pragma once

#include "ui/foundation/ControlHandle.h"

class RumblixAudioProcessorEditor;

/** The master volume slider's handle on the macro page: a 37 x 60 component whose
    visible body, a 23 x 38 rounded bar with three grip lines, sits centred in it over
    a soft cached shadow. Its colours come from the blob (transparent until the first
    colour arrives) and brighten from alpha 0xbf to full while hovered.
    Pixels; message thread only.
*/
class MasterSliderHandle : public ControlHandle
{
public:
    explicit MasterSliderHandle (RumblixAudioProcessorEditor& editor);
    ~MasterSliderHandle() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Path getHandlePath() const override;

    juce::Rectangle<float> getBody() const noexcept { return body; }

    juce::Point<int> bodySize { 23, 38 };
    juce::Colour fillColour { 0x00000000 };
    juce::Colour lineColour { 0x00000000 };

private:
    juce::Rectangle<float> body;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSliderHandle)
};
