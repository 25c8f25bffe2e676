#pragma once

#include "ui/visualisers/opengl/ValueTreePropertyChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The 104-pixel bar of the macro page, spanning the whole width: preset button,
    master volume and meter; it sends the preset action strings to the main window and
    takes its tint from the blob colours.
    For now a plain opaque bar.

    Message thread only.
*/
class TopBarMacroPage : public juce::Component,
           public juce::ActionBroadcaster,
           public vtutil::ValueTreePropertyChangeListener
{
public:
    explicit TopBarMacroPage (RumblixAudioProcessorEditor& editor);
    ~TopBarMacroPage() override;

    void paint (juce::Graphics& g) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarMacroPage)
};
