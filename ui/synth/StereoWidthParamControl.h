#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The half-disc stereo width control bound to one parameter by identifier. For now an
    empty stand-in with the final constructor, so the tone card can place it.

    Message thread only.
*/
class StereoWidthParamControl : public juce::Slider
{
public:
    StereoWidthParamControl (RumblixAudioProcessorEditor& editor, const juce::String& parameterId);
    ~StereoWidthParamControl() override;

    void paint (juce::Graphics&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoWidthParamControl)
};
