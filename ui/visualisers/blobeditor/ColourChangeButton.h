#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** A button that edits a colour held as text in `colourValue` (lowercase hexadecimal
    ARGB without leading zeros): a click opens a colour picker with alpha in a call-out
    box beside it, every change in the picker writes `colourValue` at once, and every
    change of `colourValue` recolours the button (`buttonColourId`). The picker stops
    reporting to a deleted button. Message thread only.
*/
class ColourChangeButton : public juce::TextButton, public juce::ChangeListener, private juce::Value::Listener
{
public:
    ColourChangeButton();
    ~ColourChangeButton() override;

    void clicked() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The colour text of a colour: its ARGB value in lowercase hexadecimal. */
    static juce::String toColourText (juce::Colour colour);
    /** The colour of a colour text; non-hexadecimal characters are skipped, "" is 0. */
    static juce::Colour fromColourText (const juce::String& text);

    juce::Value colourValue;

private:
    void valueChanged (juce::Value&) override;

    juce::Array<juce::Component::SafePointer<juce::ColourSelector>> openSelectors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourChangeButton)
};
