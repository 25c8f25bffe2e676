#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The row of wave buttons bound to an oscillator or LFO wave parameter. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class WaveSelectorButtons : public juce::Component
{
public:
    WaveSelectorButtons (RumblixAudioProcessorEditor&, int /*mode*/);
    ~WaveSelectorButtons() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSelectorButtons)
};
