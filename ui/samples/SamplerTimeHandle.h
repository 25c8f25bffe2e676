#pragma once

#include "ui/foundation/ControlHandle.h"

class RumblixAudioProcessorEditor;

/** A marker handle of the sample editor: a rounded triangle pointing right (start
    markers) or left (end markers) with a dot near its flat side. The outline glows
    while hovered and the dot shrinks away while pressed. 28 x 30 pixels.

    Message thread only; the overlay that owns it does the dragging.
*/
class SamplerTimeHandle : public ControlHandle
{
public:
    SamplerTimeHandle (RumblixAudioProcessorEditor& editor, bool pointsRight);

    void paint (juce::Graphics& g) override;

    /** A triangle with rounded corners in the box, its flat side left when pointing right. */
    static juce::Path triangle (juce::Rectangle<float> box, bool pointsRight, float cornerRadius);

    bool pointsRight = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerTimeHandle)
};
