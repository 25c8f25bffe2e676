#pragma once

#include "ui/browser/ToggleButtonSwitch.h"

class RumblixAudioProcessorEditor;

namespace BlobMixer
{
/** The blob editor's on/off switch: a bare ToggleButtonSwitch in the editor's colours
    (black knob on accent when on, grey knob on the control background when off) drawn
    over its whole bounds. Control- and right-clicks do nothing. Message thread only.
*/
class Switch : public ToggleButtonSwitch
{
public:
    explicit Switch (RumblixAudioProcessorEditor* editor);

    void mouseDown (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Switch)
};
} // namespace BlobMixer
