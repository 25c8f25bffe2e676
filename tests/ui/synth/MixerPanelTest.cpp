/*
 * Builds a MixerPanel on the fixture's editor and checks it from outside: strip bounds at three
 * panel sizes, two of them too small, then the help texts and the drawn card title. Each test
 * makes its own panel, and bounds or pixels are read only after setSize has laid it out.
 */
#include "ui/synth/MixerPanel.h"

#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/MixerControl.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

class MixerPanelTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

TEST_F (MixerPanelTest, StripsAreStackedFortySevenHighOverlappingBySeven)
{
    MixerPanel panel (ed());
    struct Case
    {
        int w, h;
        R synth, sample, tectra;
    };
    // At 248 x 208 the strips start 40 px apart (59, 99, 139), which is their height of 47 less
    // the overlap of 7, and the last one ends at 139 + 47 = 186.
    const Case cases[] = {
        { 248, 208, { 32, 59, 188, 47 }, { 32, 99, 188, 47 }, { 32, 139, 188, 47 } },
        // avail below 59: the Synth strip sits at avail with no height, the others 7 px high at avail - 7.
        { 248, 70, { 32, 48, 188, 0 }, { 32, 41, 188, 7 }, { 32, 41, 188, 7 } },
        // Too narrow for the 32 px inset: width stays at least 4.
        { 40, 208, { 32, 59, 4, 47 }, { 32, 99, 4, 47 }, { 32, 139, 4, 47 } },
    };
    for (const auto& c : cases)
    {
        panel.setSize (c.w, c.h);
        const auto at = testing::Message() << c.w << " x " << c.h;
        EXPECT_EQ (panel.getSynthStrip().getBounds(), c.synth) << at;
        EXPECT_EQ (panel.getSampleStrip().getBounds(), c.sample) << at;
        EXPECT_EQ (panel.getTectraStrip().getBounds(), c.tectra) << at;
    }
}

TEST_F (MixerPanelTest, StripsCarryTheirHelpTextsAndTheCardItsTitle)
{
    MixerPanel panel (ed());
    EXPECT_EQ (panel.getSynthStrip().volumeHelpText, "Controls the Synth volume");
    EXPECT_EQ (panel.getSampleStrip().muteHelpText, "Mute Sampler");
    // fromUTF8 is needed because the plain char constructor of juce::String expects ASCII.
    EXPECT_EQ (panel.getTectraStrip().muteHelpText, juce::String::fromUTF8 ("Mute Tectra\xe2\x84\xa2"));
    EXPECT_TRUE (panel.getTectraStrip().volumeHelpText.endsWith ("bypassing effects"));

    panel.setSize (248, 208);
    const auto image = snapshot (panel, "mixer-panel");
    // The crop ends at y 53, above the first strip at 59, so no strip pixel can reach the count.
    const auto title = image.getClippedImage ({ 32, 28, 184, 25 });
    EXPECT_GT (countPixelsNear (title, ThemePalette::textSecondary, 40), 20) << "\"Mixer\"";
}
