#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orv
{
/** A text editor whose empty-field hint starts where typed text starts. The toolkit's
    own hint ignores the border, so with our 12-pixel left border it stood 12 pixels
    left of the first typed letter. Message thread only.
*/
class PlaceholderTextEditor : public juce::TextEditor
{
public:
    PlaceholderTextEditor() = default;

    /** The hint shown, in the colour, while the field is empty and has no focus. */
    void setPlaceholder (const juce::String& text, juce::Colour colour);

    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::Colour placeholderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderTextEditor)
};
} // namespace orv
