#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The macro page (page 1): the two macro knobs around the 3-D blob. It holds the live
    "BLOB_CONFIG" tree whose "ENVIRONMENT" colours tint the bars and the preset browser.
    For now a plain page with the palette's blob colours.

    Message thread only.
*/
class MacroPanel : public juce::Component
{
public:
    explicit MacroPanel (RumblixAudioProcessorEditor& editor);
    ~MacroPanel() override;

    /** The live blob configuration; listeners stay bound to it for the page's life. */
    juce::ValueTree& getBlobConfig() noexcept { return blobConfig; }

    void paint (juce::Graphics& g) override;

private:
    RumblixAudioProcessorEditor& editor;
    juce::ValueTree blobConfig;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroPanel)
};
