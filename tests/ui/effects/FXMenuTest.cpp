/*
 * Builds the effect-picking menu by itself on the fixture's editor and checks what it offers, how
 * it lays itself out and what it paints. make() replaces the menu for a slot and height and wires
 * its two callbacks to picks and closes, so a test clicks or measures the menu and then reads
 * those members. Image checks count pixels in a snapshot instead of comparing whole pictures.
 */
#include "support/GuiFixture.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/FXMenu.h"

class FXMenuTest : public rumblix::test::GuiFixture
{
protected:
    void TearDown() override
    {
        // The menu was built with a reference to the editor, so it goes before the fixture's own
        // teardown.
        menu.reset();
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    void make (int slot, int height = 330)
    {
        // The callbacks append to members that make() leaves alone, so a second make() in one test
        // adds to the earlier picks and closes.
        menu = std::make_unique<FXMenu> (
            ed(), slot, [this] (juce::String type, int at) { picks.emplace_back (type, at); }, [this] { ++closes; });
        menu->setSize (256, height);
    }

    std::unique_ptr<FXMenu> menu;
    std::vector<std::pair<juce::String, int>> picks;
    int closes = 0;
};

TEST_F (FXMenuTest, OffersTheSevenEffectsInCatalogueOrderAndAClickOnAnIconPicksItsTypeAtTheSlot)
{
    make (2);
    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "Distortion", "TubeDistortion" }, { "Tape", "TapeDrive" }, { "Crusher", "Crusher" },
        { "Compressor", "Compressor" },     { "Waveshaper", "Waveshaper" }, { "Noise", "Noise" },
        { "Pedals", "Pedals" },
    };
    ASSERT_EQ (menu->getButtons().size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        auto& button = *menu->getButtons()[k];
        EXPECT_EQ (button.getName(), expected[k].first);
        EXPECT_EQ (button.getButtonText(), expected[k].first);
        ASSERT_TRUE (button.hasIcon());
        // The bounds are in the button's coordinates, which is what getComponentAt and click take.
        const auto iconCentre = button.getIcon()->getBoundsInParent().getCentre();
        EXPECT_EQ (button.getComponentAt (iconCentre), &button) << "the icon lets clicks through";
        click (button, iconCentre.toFloat());
    }
    ASSERT_EQ (picks.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ (picks[k], std::make_pair (expected[k].second, 2));

    click (menu->closeButton);
    EXPECT_EQ (closes, 1);
}

TEST_F (FXMenuTest, LaysTheCloseButtonAndAFourColumnGridOutByHeight)
{
    struct Case
    {
        int height;
        // The close button starts 28 px down and keeps 28 px below it: 60 - 56 gives 4, 48 - 56
        // would be negative and gives 0, and 25 is the most it gets.
        juce::Rectangle<int> close;
        int gridHeight; // from the first row's top to the second row's bottom (the gap stays)
    };
    for (auto c : { Case { 330, { 224, 28, 16, 25 }, 245 }, Case { 81, { 224, 28, 16, 25 }, 16 },
                    Case { 60, { 224, 28, 16, 4 }, 16 }, Case { 48, { 224, 28, 16, 0 }, 16 } })
    {
        make (1, c.height);
        EXPECT_EQ (menu->closeButton.getBounds(), c.close) << c.height;
        auto& buttons = menu->getButtons();
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ (buttons[k]->getX(), 16 + 64 * (int) k) << c.height;
            EXPECT_EQ (buttons[k]->getWidth(), 48);
            // The second row has three buttons, so the fourth column has none to compare and its
            // index falls back on k itself.
            EXPECT_EQ (buttons[k + (k < 3 ? 4 : 0)]->getX(), buttons[k]->getX());
        }
        EXPECT_EQ (buttons[4]->getBottom() - buttons[0]->getY(), c.gridHeight) << c.height;
        if (c.height == 330)
        {
            // The grid runs from 69 to 69 + 245 = 314, which is 16 px above the menu's bottom.
            EXPECT_EQ (buttons[0]->getY(), 69);
            EXPECT_GE (buttons[4]->getY(), buttons[0]->getBottom() + 15);
        }
    }
}

TEST_F (FXMenuTest, PaintsOnlyTheTitleAndItsButtons)
{
    make (1);
    const auto image = snapshot (*menu, "fx-menu");
    EXPECT_GT (countPixelsUnlike (image.getClippedImage ({ 32, 32, 100, 24 }), juce::Colours::transparentBlack), 40)
        << "the title";
    EXPECT_EQ (image.getPixelAt (8, 200).getAlpha(), 0) << "no card behind the menu";
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 30), 100) << "the icons in the accent colour";
}
