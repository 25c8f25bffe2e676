/*
 * Drives a colour swatch from both ends, through the picker callback and through text written to
 * its value, and checks the text, button colour and painted pixels that result. Picks become text
 * at once, whereas the button colour and the snapshot are read only after pump has run.
 */
#include "support/GuiFixture.h"

#include "ui/visualisers/blobeditor/BlobMixerColourSwatch.h"

namespace
{
class ColourChangeButtonTest : public rumblix::test::GuiFixture
{
};

TEST_F (ColourChangeButtonTest, PickerWritesTheColourTextAndTheTextRecoloursTheButton)
{
    BlobMixer::ColourSwatch swatch;
    // Without showAlphaChannel the selector forces colours opaque, and 80ff2010 would come back as
    // ffff2010.
    juce::ColourSelector selector (juce::ColourSelector::showAlphaChannel);

    struct Case { juce::Colour picked; const char* text; };
    // The text has no leading zeros, so 0x0000000a gives "a".
    for (const auto& c : {Case {juce::Colour (0x80ff2010), "80ff2010"}, Case {juce::Colour (0xff00ff00), "ff00ff00"},
                          Case {juce::Colour (0x0000000a), "a"}})
    {
        selector.setCurrentColour (c.picked, juce::dontSendNotification);
        swatch.changeListenerCallback (&selector);
        EXPECT_EQ (swatch.colourValue.toString(), juce::String (c.text));
        pump (30);
        EXPECT_EQ (swatch.findColour (juce::TextButton::buttonColourId, false), c.picked);
    }

    // Text from a file: non-hexadecimal characters are skipped, "" is transparent black.
    for (auto [text, argb] : {std::pair {"#ff102030", 0xff102030u}, std::pair {"", 0u}})
    {
        swatch.colourValue = juce::String (text);
        pump (30);
        EXPECT_EQ (swatch.findColour (juce::TextButton::buttonColourId, false).getARGB(), argb);
    }
}

TEST_F (ColourChangeButtonTest, SwatchShowsAChipAndSixDigits)
{
    BlobMixer::ColourSwatch swatch;
    swatch.setSize (140, 30);
    EXPECT_EQ (swatch.getChipArea(), juce::Rectangle<float> (93.0f, 4.0f, 46.0f, 22.0f));
    EXPECT_EQ (swatch.getTextArea().getWidth(), 84);

    swatch.colourValue = "ffff2010";
    pump (30);
    const auto image = snapshot (swatch, "BlobMixerColourSwatch");
    // Samples x 100 to 130 and y 8 to 22, inside the chip (93 to 139, 4 to 26), so its edges do
    // not count.
    EXPECT_GT (countPixelsNear (image.getClippedImage ({100, 8, 30, 14}), juce::Colour (0xffff2010), 120), 50);
    EXPECT_GT (countPixelsUnlike (image.getClippedImage ({0, 0, 84, 30}), juce::Colours::black, 0.2f), 20);
}
} // namespace
