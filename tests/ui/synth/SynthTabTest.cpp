/*
 * Builds a SynthTab on the fixture's editor and checks its layout at two widths, the help texts of
 * its tuning sliders and what the tab itself paints. Each test makes its own tab, and the
 * rectangles it reads follow from the size set just before.
 */
#include "ui/synth/SynthTab.h"

#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/NumberParamSlider.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

class SynthTabTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

TEST_F (SynthTabTest, LaysOutWaveSelectorAndTuningBelowTheScopeArea)
{
    SynthTab tab (ed());
    EXPECT_EQ (tab.getOscilloscope(), nullptr) << "no scope without OpenGL";

    struct Case
    {
        int w, h;
        R wave, octave, semitone;
    };
    // The wave selector ends at x = 304 in both rows. At width 320 both sliders are centred on
    // about x = 320: 294 + 52 / 2 = 320 and 290 + 61 / 2 = 320.5.
    const Case cases[] = {
        { 480, 280, { 8, 211, 296, 60 }, { 339, 216, 52, 43 }, { 407, 216, 61, 43 } },
        // No room right of the wave selector: the sliders keep their size, centred on where they would start.
        { 320, 280, { 8, 211, 296, 60 }, { 294, 216, 52, 43 }, { 290, 216, 61, 43 } },
    };
    for (const auto& c : cases)
    {
        tab.setSize (c.w, c.h);
        EXPECT_EQ (tab.getWaveSelector().getBounds(), c.wave) << c.w;
        EXPECT_EQ (tab.getOctaveSlider().getBounds(), c.octave) << c.w;
        EXPECT_EQ (tab.getSemitoneSlider().getBounds(), c.semitone) << c.w;
    }

    EXPECT_EQ (tab.getOctaveSlider().helpText, "Controls the octave tuning of the oscillator");
    EXPECT_EQ (tab.getSemitoneSlider().helpText, "Controls the semitone tuning of the oscillator");
}

TEST_F (SynthTabTest, PaintsOnlyTheHeaderBand)
{
    SynthTab tab (ed());
    tab.setSize (480, 280);
    const auto image = render (tab);
    // y = 25 is the middle of the 50 px band, y = 55 is just under its lower edge.
    EXPECT_EQ (image.getPixelAt (240, 25), ThemePalette::panelBackground);
    EXPECT_EQ (image.getPixelAt (240, 55).getAlpha(), 0) << "below 50 px the card shows through";
}
