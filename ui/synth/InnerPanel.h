#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The card every synth-page panel, the effect menu and the effect frames sit on: a
    dark rounded rectangle inset 16 px inside the bounds (neighbouring cards overlap by
    that margin, so visible cards stand 16 px apart), and a title a panel draws itself
    through drawTitle() where it wants one.

    Message thread only.
*/
class InnerPanel : public juce::Component
{
public:
    InnerPanel (RumblixAudioProcessorEditor& editor, const juce::String& title, juce::Colour titleColour,
                bool noBackground);
    ~InnerPanel() override;

    void paint (juce::Graphics& g) override;

    /** Draws the title in the heading font and titleColour, left and vertically centred,
        with an ellipsis when it does not fit. paint() never calls it. */
    virtual void drawTitle (juce::Graphics& g, juce::Rectangle<int> area);

protected:
    RumblixAudioProcessorEditor& editor;
    juce::String title;
    juce::Colour titleColour;
    bool noBackground = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerPanel)
};
