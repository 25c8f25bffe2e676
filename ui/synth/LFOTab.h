#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The LFO tab of the Mod panel: wave display, rate and destinations. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class LFOTab : public juce::Component
{
public:
    LFOTab (RumblixAudioProcessorEditor&);
    ~LFOTab() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOTab)
};
