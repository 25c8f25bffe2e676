/*
 * Panels are drawn into images without being shown in a window, and single pixels or colour counts
 * are read back. TitledPanel adds the title drawing that InnerPanel::paint leaves to its
 * subclasses, so one image shows both the card and its title.
 */
#include "ui/synth/InnerPanel.h"

#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
class InnerPanelTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};

struct TitledPanel : public InnerPanel
{
    using InnerPanel::InnerPanel;
    void paint (juce::Graphics& g) override
    {
        InnerPanel::paint (g);
        drawTitle (g, { 32, 28, getWidth() - 64, 24 });
    }
};
} // namespace

TEST_F (InnerPanelTest, TheCardIsInsetSixteenPixelsAndTheTitleUsesItsColour)
{
    TitledPanel panel (ed(), "Mixer", ThemePalette::synthChannel, false);
    panel.setSize (248, 208);
    const auto image = snapshot (panel, "inner-panel");

    // With a width of 248 and an inset of 16 the card spans x 16 to 232, so 8 and 240 lie in the
    // middle of the two margins.
    EXPECT_EQ (image.getPixelAt (8, 100).getAlpha(), 0) << "margin stays clear";
    EXPECT_EQ (image.getPixelAt (240, 100).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 100), ThemePalette::innerPanelBackground);
    EXPECT_EQ (image.getPixelAt (17, 17).getAlpha() < 255, true) << "corners are rounded";
    EXPECT_GT (countPixelsNear (image, ThemePalette::synthChannel, 30), 30);
}

TEST_F (InnerPanelTest, PaintsNothingWithoutBackgroundOrWhenTooSmall)
{
    // At 20 x 20 the two insets need 32 pixels, which leaves no card to fill.
    for (auto [w, h, noBackground] : { std::tuple { 200, 100, true }, std::tuple { 20, 20, false } })
    {
        InnerPanel panel (ed(), "Menu", ThemePalette::textSecondary, noBackground);
        panel.setSize (w, h);
        const auto image = snapshot (panel, "inner-panel-empty");
        EXPECT_EQ (countPixelsNear (image, ThemePalette::innerPanelBackground, 0), 0) << w << " x " << h;
    }
}
