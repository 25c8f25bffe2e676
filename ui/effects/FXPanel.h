#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The effects row: the navigation strip over a viewport of up to four effect frames. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class FXPanel : public juce::Component
{
public:
    FXPanel (RumblixAudioProcessorEditor&);
    ~FXPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXPanel)
};
