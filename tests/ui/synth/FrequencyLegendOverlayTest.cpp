/*
 * Checks the text helpers for frequency, note and help, then the overlay's drawing and its hover
 * readout. The text tests need no editor, while the fixture gives the overlay the synth spectrum's
 * own mapping functions, so the legend has to line up with what the spectrum draws. Drawing is
 * tested by painting on black and counting the pixels that differ inside small rectangles. In the
 * hover test the overlay sits in the main window, where the popup position and the help strip can
 * be followed together.
 */
#include "ui/synth/FrequencyLegendOverlay.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"
#include "ui/visualisers/VisualiserPrograms.h"

#include <gtest/gtest.h>

namespace
{
struct FrequencyLegendOverlayTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        overlay = std::make_unique<FrequencyLegendOverlay> (ed());
        auto& spectrum = VisualiserPrograms::of (processor()).getSynthSpectrum();
        overlay->dividerFrequencies = { 65, 260 };
        overlay->showHoverReadout = true;
        // The two functions have to be inverses of each other: one places dividers and labels, the
        // other turns the pointer's x back into a frequency.
        overlay->frequencyToPosition = spectrum.getFunctionGetNormalizedPositionForFrequency();
        overlay->positionToFrequency = spectrum.getFunctionGetFrequencyForNormalizedPosition();
        overlay->setSize (512, 246);
    }
    void TearDown() override
    {
        // The overlay holds mappings taken from the processor's spectrum and was built on the
        // editor, so it goes before the fixture ends them.
        overlay.reset();
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::String helpTip() { return ed().getMainWindow().getHelpComponent()->tipText.getText(); }
    /** Text or line pixels in a rectangle of an image of the overlay on black. */
    static int inked (const juce::Image& image, juce::Rectangle<int> area)
    {
        return countPixelsUnlike (image.getClippedImage (area), juce::Colours::black, 0.1f);
    }
    // Filling with black first turns the transparent parts into a known colour, so whatever is not
    // black was painted by the component.
    juce::Image onBlack (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, false);
        return image;
    }

    std::unique_ptr<FrequencyLegendOverlay> overlay;
};
} // namespace

TEST (FrequencyPopupText, FrequencyNoteAndCentsTexts)
{
    struct Case { float hz; const char* value; const char* unit; const char* note; const char* cents; };
    // Octaves are numbered so that 440 Hz is A3. Cents are cut, not rounded: 20 Hz lies 48.7 cents
    // above D#-1 and reads +48c. They count from the nearest note, so 22050 Hz is F9 less 23
    // rather than a raised E9. Above 22050 Hz the value and unit go blank while the note stays; at
    // 0.5 Hz and below the four texts are empty.
    const Case cases[] = {
        { 20.0f, "20.0", "Hz", "D#-1", "+48c" },   { 100.0f, "100.0", "Hz", "G1", "+34c" },
        { 440.0f, "440.0", "Hz", "A3", "0c" },     { 261.6256f, "261.6", "Hz", "C3", "0c" },
        { 1000.0f, "1.0", "kHz", "B4", "+21c" },   { 22050.0f, "22.0", "kHz", "F9", "-23c" },
        { 22051.0f, "", "", "F9", "-23c" },        { 0.5f, "", "", "", "" },
        { 0.0f, "", "", "", "" },                  { -5.0f, "", "", "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (FrequencyPopup::valueText (c.hz), c.value) << c.hz;
        EXPECT_EQ (FrequencyPopup::unitText (c.hz), c.unit) << c.hz;
        EXPECT_EQ (FrequencyPopup::noteText (c.hz), c.note) << c.hz;
        EXPECT_EQ (FrequencyPopup::centsText (c.hz), c.cents) << c.hz;
    }
}

TEST (FrequencyLegendOverlayText, HelpByFixedRegions)
{
    // The limits belong to the upper region: 29.9 is still below 30Hz, and 30, 65 and 260 each
    // open the next one.
    const std::pair<float, juce::String> cases[] = { { 20.0f, "below 30Hz" }, { 29.9f, "below 30Hz" }, { 30.0f, "Sub Bass" },
                                                     { 64.9f, "Sub Bass" },   { 65.0f, "Main Bass" },   { 259.0f, "Main Bass" },
                                                     { 260.0f, "Harmonics" }, { 18000.0f, "Harmonics" } };
    for (const auto& [hz, part] : cases)
        EXPECT_TRUE (juce::String (FrequencyLegendOverlay::helpTextFor (hz)).contains (part)) << hz;
}

TEST_F (FrequencyLegendOverlayTest, DrawsDividersNamesAndScaleWhereTheSpectrumMapsThem)
{
    // The expected numbers fit a logarithmic axis from 20 Hz to 20 kHz: ln(65 / 20) / ln(1000) =
    // 0.1706, times 512 px gives 87.4. The pixel rectangles below are placed by these two results.
    EXPECT_NEAR (overlay->toPosition (65.0f) * 512.0f, 87.4f, 0.1f);
    EXPECT_NEAR (overlay->toPosition (260.0f) * 512.0f, 190.1f, 0.1f);

    const auto image = onBlack (*overlay);
    writeSnapshot (image, "frequency-legend");
    // Two columns are searched because the line sits at a fraction of a pixel. They hold 340
    // pixels, and more than 150 inked ones amount to nearly one full column.
    EXPECT_GT (inked (image, { 87, 40, 2, 170 }), 150) << "65 Hz divider from y 25 to 221";
    EXPECT_EQ (inked (image, { 87, 222, 2, 6 }), 0) << "divider ends at the scale band";
    EXPECT_GT (inked (image, { 16, 8, 24, 9 }), 5) << "Sub";
    // The names start about 4 px right of their dividers, at 91 after 87 and at 194 after 190.
    EXPECT_GT (inked (image, { 91, 8, 60, 9 }), 5) << "Main Bass";
    EXPECT_GT (inked (image, { 194, 8, 60, 9 }), 5) << "Harmonics";
    EXPECT_GT (inked (image, { 26, 229, 16, 9 }), 5) << "Hz";
    EXPECT_GT (inked (image, { 470, 233, 34, 1 }), 20) << "the scale line runs to x 504";
    EXPECT_EQ (inked (image, { 505, 0, 7, 246 }), 0) << "nothing right of the row";
}

TEST_F (FrequencyLegendOverlayTest, ScaleLabelsAreKeptInsideTheRow)
{
    overlay->frequencyToPosition = nullptr; // falls back to the default mapping
    overlay->positionToFrequency = nullptr;
    overlay->unitStyle = 0;
    overlay->showBandNames = false;
    // Two labels for the ends of the scale, where text centred on its frequency would stick out of
    // the row.
    overlay->labelFrequencies = { 20, 20480 };
    overlay->setSize (300, 60);
    const auto image = onBlack (*overlay);
    EXPECT_EQ (inked (image, { 0, 35, 8, 25 }), 0) << "the left label's text starts at 8";
    EXPECT_GT (inked (image, { 8, 43, 8, 9 }), 3);
    // Row 47 holds the closing scale line, which runs backwards here (the label's box
    // ends past the row's end); above and below it no text lies right of W - 8.
    EXPECT_EQ (inked (image, { 294, 35, 6, 11 }) + inked (image, { 294, 49, 6, 11 }), 0) << "the right label's text ends at W - 8";
    // The rectangle ends at x 292, which is W - 8 for a width of 300, so the text must reach up to
    // the margin.
    EXPECT_GT (inked (image, { 280, 43, 12, 9 }), 3);
}

TEST_F (FrequencyLegendOverlayTest, HoverMovesTheReadoutAndTheHelpText)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    auto& window = ed().getMainWindow();
    window.addAndMakeVisible (*overlay);
    overlay->setBounds (100, 150, 512, 246);
    auto& popup = overlay->getPopup();

    hover (*overlay, juce::Point<float> (0.0f, 100.0f));
    EXPECT_TRUE (popup.isPopupShowing());
    EXPECT_EQ (overlay->getHoverX(), 0.0f);
    EXPECT_NEAR (popup.frequency, 20.0f, 0.01f);
    // The popup's bounds are in window coordinates. With the overlay at (100, 150) the expected
    // centre is (139, 137): 39 px right of the pointer and 13 px above the overlay's top edge.
    EXPECT_EQ (popup.getBounds().getCentre(), window.getLocalPoint (overlay.get(), juce::Point<int> (39, -13)));
    EXPECT_TRUE (helpTip().contains ("below 30Hz")) << helpTip();

    // Goes from frequency to pixel and back through both mappings. One pixel near 100 Hz covers
    // about 1.35 Hz, so the tolerance of 0.5 Hz is less than half a pixel.
    const float x100 = overlay->toPosition (100.0f) * 512.0f;
    hover (*overlay, juce::Point<float> (x100, 100.0f));
    EXPECT_NEAR (popup.frequency, 100.0f, 0.5f);
    EXPECT_TRUE (helpTip().contains ("Main Bass")) << helpTip();
    writeSnapshot (render (popup), "frequency-popup");

    exit (*overlay);
    EXPECT_FALSE (popup.isPopupShowing());

    overlay->showHoverReadout = false;
    // x 400 of 512 maps to about 4.4 kHz, well inside the top region.
    hover (*overlay, juce::Point<float> (400.0f, 100.0f));
    EXPECT_FALSE (popup.isPopupShowing()) << "no readout when switched off";
    EXPECT_TRUE (helpTip().contains ("Harmonics")) << "but the help still follows";
    exit (*overlay);
    // The window never owned the overlay; it is taken out here and deleted in TearDown.
    window.removeChildComponent (overlay.get());
}
