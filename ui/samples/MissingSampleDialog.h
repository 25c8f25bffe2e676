#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The missing-sample state with "Relink" and "Forget". For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class MissingSampleDialog : public juce::Component
{
public:
    MissingSampleDialog (RumblixAudioProcessorEditor&);
    ~MissingSampleDialog() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSampleDialog)
};
