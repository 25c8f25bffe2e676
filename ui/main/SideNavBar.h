#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The 56-pixel navigation bar at the left of the window: the logo and the buttons of
    the synth, macro and settings pages, which write "openPanel" of the settings tree.
    It takes its tint from the blob colours. For now a plain opaque bar.

    Message thread only.
*/
class SideNavBar : public juce::Component,
                   public juce::ValueTree::Listener
{
public:
    SideNavBar (juce::ValueTree stateTree, RumblixAudioProcessorEditor& editor);
    ~SideNavBar() override;

    void paint (juce::Graphics& g) override;

private:
    juce::ValueTree stateTree;
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SideNavBar)
};
