#pragma once

#include "ui/visualisers/opengl/ValueTreePropertyChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The bar above the pages other than the macro page: preset button, macro knobs,
    macro edit button and record button; it sends the preset and dialog action strings
    to the main window and takes its tint from the blob colours.
    For now a plain opaque bar.

    Message thread only.
*/
class TopBar : public juce::Component,
           public juce::ActionBroadcaster,
           public vtutil::ValueTreePropertyChangeListener
{
public:
    explicit TopBar (RumblixAudioProcessorEditor& editor);
    ~TopBar() override;

    void paint (juce::Graphics& g) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
