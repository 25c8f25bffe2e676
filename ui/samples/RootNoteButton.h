#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The sample's root note; a click opens the root-note picker. For now an empty stand-in with the final constructor, so its owner can be
    laid out around it.

    Message thread only.
*/
class RootNoteButton : public juce::Component
{
public:
    RootNoteButton (RumblixAudioProcessorEditor&);
    ~RootNoteButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootNoteButton)
};
