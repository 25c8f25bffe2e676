#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orv
{
/** The program's plain text button: the body font, one of six styles (0 rounded box,
    1 pill, 2 square box, 3 text only, 4 accent text top-left, 5 toggle text top-left),
    fill, outline and text colours from the six ids below (text-only styles use the
    palette). The constructor sizes it to its text; the owner places and sizes it.

    Clicking, toggling and radio groups are juce::Button's, set up by the owner.
    Message thread only.
*/
class Button : public juce::Button
{
public:
    /** Looked up with findColour, so a colour set on the button or on any look-and-feel
        above it wins. Each off id is its on id plus one. */
    enum ColourIds
    {
        backgroundColourId = 0x1095000,    // fill when not toggling or toggled on
        backgroundOffColourId = 0x1095001, // fill of a toggling button that is off
        outlineColourId = 0x1095002,
        outlineOffColourId = 0x1095003,
        textColourId = 0x1095004,
        textOffColourId = 0x1095005
    };

    /** text: name and shown text; tag: kept for the owner; style: 0 to 5. */
    Button (const juce::String& text, int tag, int style);
    ~Button() override;

    int getStyle() const noexcept { return style; }
    int getTag() const noexcept { return tag; }
    const juce::Font& getFont() const noexcept { return font; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const int style;
    juce::Font font;
    const int tag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};
} // namespace orv
