#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

class RumblixAudioProcessorEditor;

/** One button of the wave selector: the wave's picture in a 24 px square with its
    caption below, a radio toggle. The picture and the caption are drawn in the
    selected colour while on, otherwise in the primary text colour while hovered and
    the secondary one at rest. The icon comes as SVG drawn in black and is recoloured
    into the three images once, at construction. While hovered the help text shows
    in the editor's help strip.

    Message thread only.
*/
class WaveSelectorOptionButton : public juce::DrawableButton
{
public:
    /** icon may be null (no picture). */
    WaveSelectorOptionButton (RumblixAudioProcessorEditor& editor, const juce::String& name, const juce::Drawable* icon,
                              juce::Colour colour, int radioGroupId, float iconInset, std::string_view helpText);
    ~WaveSelectorOptionButton() override;

    /** The square the picture is fitted into: 24 px less the inset on each side,
        centred horizontally, at the top. */
    juce::Rectangle<float> getImageBounds() const override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** The colour caption and picture are drawn in now. */
    juce::Colour getCurrentColour() const;

    static constexpr int iconSize = 24;

    const juce::String caption;
    const std::string_view helpText;
    const juce::Font font;
    const juce::Colour colour;
    const float iconInset;

protected:
    RumblixAudioProcessorEditor& editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSelectorOptionButton)
};
