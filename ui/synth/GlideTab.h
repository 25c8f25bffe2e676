#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The glide tab of the Mod panel: glide time, bend and the glide keyboard. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class GlideTab : public juce::Component
{
public:
    GlideTab (RumblixAudioProcessorEditor&, juce::Colour);
    ~GlideTab() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlideTab)
};
