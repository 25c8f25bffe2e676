/*
 * Keeps a button's colour and a hex text in step through two listeners. A click opens a picker,
 * the picker's change message writes the text, and the text's own listener recolours the button. A
 * write from elsewhere takes the same last step.
 */
#include "ColourChangeButton.h"

namespace
{
constexpr int selectorFlags = juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop
                              | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace;
}

ColourChangeButton::ColourChangeButton() : juce::TextButton (juce::String())
{
    colourValue.addListener (this);
    // Adding a listener does not call it, so the starting colour is applied here.
    setColour (juce::TextButton::buttonColourId, fromColourText (colourValue.toString()));
}

ColourChangeButton::~ColourChangeButton()
{
    colourValue.removeListener (this);
    // An open picker belongs to its call-out box and may outlive the button; one already deleted
    // has become null.
    for (auto& selector : openSelectors)
        if (selector != nullptr)
            selector->removeChangeListener (this);
}

juce::String ColourChangeButton::toColourText (juce::Colour colour)
{
    return juce::String::toHexString ((juce::int64) colour.getARGB());
}

juce::Colour ColourChangeButton::fromColourText (const juce::String& text)
{
    // "ff00ff00" comes back as a negative int, and the unsigned cast keeps its bits.
    return juce::Colour ((juce::uint32) text.getHexValue32());
}

void ColourChangeButton::clicked()
{
    auto selector = std::make_unique<juce::ColourSelector> (selectorFlags);
    selector->setName ("background");
    selector->setCurrentColour (findColour (juce::TextButton::buttonColourId, false));
    selector->addChangeListener (this);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector->setSize (300, 400);

    openSelectors.removeIf ([] (const auto& s) { return s == nullptr; });
    // The pointer is taken before the next line moves the picker away.
    openSelectors.add (selector.get());
    juce::CallOutBox::launchAsynchronously (std::move (selector), getScreenBounds(), nullptr);
}

void ColourChangeButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
    {
        auto colour = selector->getCurrentColour();
        if ((selectorFlags & juce::ColourSelector::showAlphaChannel) == 0)
            colour = colour.withAlpha ((juce::uint8) 0xff);
        colourValue = toColourText (colour);
    }
}

void ColourChangeButton::valueChanged (juce::Value&)
{
    setColour (juce::TextButton::buttonColourId, fromColourText (colourValue.toString()));
}
