/*
 * Paints the hint of an empty, unfocused text field in the box where typed text goes, with the
 * base editor holding the text.
 */
#include "PlaceholderTextEditor.h"

namespace orv
{
void PlaceholderTextEditor::setPlaceholder (const juce::String& text, juce::Colour colour)
{
    placeholderColour = colour;
    setTextToShowWhenEmpty (text, colour);
}

void PlaceholderTextEditor::paintOverChildren (juce::Graphics& g)
{
    const auto hint = getTextToShowWhenEmpty();
    if (hint.isNotEmpty() && ! hasKeyboardFocus (false) && getTotalNumChars() == 0)
    {
        // The typed text's own box: inside the border, after the indents.
        const auto area = getBorder().subtractedFrom (getLocalBounds()).withTrimmedLeft (getLeftIndent())
                              .withTrimmedTop (getTopIndent());
        if (! area.isEmpty())
        {
            g.setColour (placeholderColour);
            g.setFont (getFont());
            g.drawText (hint, area, getJustificationType(), true);
        }
    }

    // The base method is not called, as it would paint its own hint too; the outline it normally
    // draws is therefore drawn here.
    getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
}
} // namespace orv
