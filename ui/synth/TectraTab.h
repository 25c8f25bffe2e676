#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The sub-oscillator tab of the Sound panel: its display, keyboard and controls. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class TectraTab : public juce::Component
{
public:
    TectraTab (RumblixAudioProcessorEditor&);
    ~TectraTab() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TectraTab)
};
