#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace orv
{
/** An icon built from SVG data that can be recoloured again and again.

    The program's SVG icons are drawn in opaque black; each setColour replaces the
    colour the previous call set (black before the first call) with the new one, so
    an icon follows a changing text colour without being rebuilt. The wrapped
    juce::Drawable may be shown as a child component or drawn with drawWithin.
    Recolouring does not repaint: the owner repaints (or is painting already).
    Message thread only.
*/
class Drawable
{
public:
    /** Colour the SVG icons are drawn in. */
    static constexpr juce::uint32 baseColourArgb = 0xff000000;

    /** Wraps an existing drawable (which may be null). */
    explicit Drawable (std::unique_ptr<juce::Drawable> drawableToWrap);
    virtual ~Drawable();

    /** Builds one from SVG (or image) data; null when the data cannot be read. */
    static std::unique_ptr<Drawable> fromData (const void* data, size_t numBytes);
    /** Builds one from a copy of the given drawable; null for a null source. */
    static std::unique_ptr<Drawable> copyOf (const juce::Drawable* source);

    /** Replaces the colour set by the previous call (black at first) by newColour. */
    void setColour (juce::Colour newColour);

    /** Recolours the parts drawn in sourceColour (a colour of the original drawing):
        the colour last put in their place (at first sourceColour itself) becomes
        newColour. Each source colour is followed separately, so a drawing of several
        colours keeps them apart however often it is recoloured. */
    void setColour (juce::Colour sourceColour, juce::Colour newColour);
    /** The colour now standing in for a source colour (the source colour itself until
        it is recoloured). */
    juce::Colour getColourFor (juce::Colour sourceColour) const;

    /** The colour the icon shows now: the last colour set, or black. */
    juce::Colour getColour() const noexcept { return recoloured ? lastColour : baseColour; }
    bool isRecoloured() const noexcept { return recoloured; }

    juce::Drawable* get() const noexcept { return drawable.get(); }

    /** Draws the icon fitted into the area; nothing when empty. */
    void drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement,
                     float opacity) const;

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour baseColour { baseColourArgb };
    bool recoloured = false;
    juce::Colour lastColour;
    // Source colour -> the colour now in its place, for per-source recolouring.
    std::vector<std::pair<juce::uint32, juce::Colour>> sourceColours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drawable)
};
} // namespace orv
