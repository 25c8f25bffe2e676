#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** A page button of the side bar: the outline of an embedded icon, filled in onColour
    while its toggle state is on, else in offColour (the side bar rewrites both colours
    while it animates). The icon is fitted into a 24-pixel box less iconInset on each
    side, centred in the button. Its name ("Synth", "Macros", "Settings") is also its
    component name. Pixels; message thread only.
*/
class NavBarButton : public juce::Button
{
public:
    NavBarButton (RumblixAudioProcessorEditor& editor, const juce::String& name, const void* iconData,
                  size_t iconDataSize, int iconInset);
    ~NavBarButton() override;

    void resized() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The box the icon is fitted into for a button of the given size. */
    static juce::Rectangle<float> iconBox (int width, int height, int inset) noexcept;

    RumblixAudioProcessorEditor& editor;
    juce::String name;
    juce::Path icon;
    int iconInset = 0;
    juce::Colour onColour { 0xfffcc400 };
    juce::Colour offColour { 0xff586368 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavBarButton)
};
