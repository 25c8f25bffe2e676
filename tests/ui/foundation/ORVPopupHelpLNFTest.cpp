#include "ui/foundation/ORVPopupHelpLNF.h"

#include "PopupMenuTestSupport.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/foundation/TextWithLinkPopItem.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background (0xff000000);
}

TEST (ORVPopupHelpLNF, SeparatorIsAFaintTextColouredLineAtTheMiddle)
{
    ORVPopupHelpLNF look;
    const auto image = popuptest::drawItem (look, 100, 18, true, false, false, false, false, {}, nullptr, {});
    const auto expected = look.findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c);
    // r = (5, 0, 90, 18); round (8.5) = 8 rows come off the top.
    for (int x = 5; x < 95; ++x)
        ASSERT_TRUE (popuptest::sameColour (image.getPixelAt (x, 8), expected)) << x;
    EXPECT_EQ (image.getPixelAt (4, 8).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 7).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 9).getAlpha(), 0);
}

TEST (ORVPopupHelpLNF, TickedRowShowsADotAtTheRightInsteadOfAMark)
{
    ORVPopupHelpLNF look;
    const int w = 200, h = 27;
    // r = (1, 1, 198, 25) less min(5, 10) each side: (6, 1, 188, 25); n = round (25 / 1.3) = 19;
    // after the icon column the tick area is the last 19 px: x from 194 - 19 = 175, dot at 179..183.
    const auto ticked = popuptest::drawItem (look, w, h, false, true, false, true, false, "Show Help Tips");
    EXPECT_EQ (ticked.getPixelAt (181, 13).getARGB(), ThemePalette::accent.getARGB());
    EXPECT_EQ (ticked.getPixelAt (186, 13).getARGB(), background.getARGB());
    const auto plain = popuptest::drawItem (look, w, h, false, true, false, false, false, "Show Help Tips");
    EXPECT_EQ (plain.getPixelAt (181, 13).getARGB(), background.getARGB());
    EXPECT_GT (popuptest::countNear (plain, ThemePalette::textSecondary, plain.getBounds(), 30), 10);

    // The text starts after the icon column (x >= 6 + 19) even without an icon.
    const auto ink = popuptest::inkColumns (plain, background, { 0, 0, 170, h });
    ASSERT_FALSE (ink.empty());
    EXPECT_GE (ink.front(), 25);
    EXPECT_LE (ink.front(), 27);
}

TEST (ORVPopupHelpLNF, LinkArrowIsTintedAccentWhenHighlightedElseSecondary)
{
    ORVPopupHelpLNF look;
    const TextWithLinkPopItem row (7, "Online Manual");
    ASSERT_NE (row.image, nullptr);
    const juce::Rectangle<int> iconColumn (6, 1, 19, 25);
    struct Case
    {
        bool highlighted;
        juce::Colour tint;
    };
    for (const auto& c : { Case { true, ThemePalette::accent }, Case { false, ThemePalette::textSecondary } })
    {
        const auto image = popuptest::drawItem (look, 200, 27, false, true, c.highlighted, false, false, row.text,
                                                row.image.get());
        // The arrow's strokes are thin: judge its strongest pixel by its hue.
        const auto strongest = popuptest::strongestInk (image, background, iconColumn);
        EXPECT_GT (strongest.getBrightness(), 0.25f);
        EXPECT_NEAR (strongest.getHue(), c.tint.getHue(), 0.05f) << c.highlighted;
        EXPECT_NEAR (strongest.getSaturation(), c.tint.getSaturation(), 0.15f) << c.highlighted;
        // Drawn at its own 8 x 8 size at most, centred in the column.
        const auto ink = popuptest::inkColumns (image, background, iconColumn);
        ASSERT_FALSE (ink.empty());
        EXPECT_LE (ink.back() - ink.front(), 8);
        // The text moves right by half the column: 6 + 19 + 10 = 35.
        const auto text = popuptest::inkColumns (image, background, { 26, 0, 140, 27 });
        ASSERT_FALSE (text.empty());
        EXPECT_GE (text.front(), 35);
    }
}

TEST (ORVPopupHelpLNF, DrawsNoSubMenuArrowOrShortcut)
{
    ORVPopupHelpLNF look;
    const auto image = popuptest::drawItem (look, 240, 27, false, true, false, false, true, "A", nullptr, background,
                                            "Ctrl+H");
    EXPECT_EQ (popuptest::inkColumns (image, background, { 60, 0, 180, 27 }).size(), 0u);
}

class ORVPopupHelpLNFGui : public rumblix::test::GuiFixture
{
};

TEST_F (ORVPopupHelpLNFGui, HelpMenuFadesInOverThreeHundredMilliseconds)
{
    ORVPopupHelpLNF look;
    juce::Component host;
    host.setSize (500, 400);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    menu.addItem (1, "Show Help Tips", true, true);
    menu.addSeparator();
    menu.addItem (TextWithLinkPopItem (2, "Online Manual"));
    menu.addItem (TextWithLinkPopItem (3, "Video Tutorials"));

    juce::Component::SafePointer<juce::Component> window = popuptest::showInside (host, menu);
    ASSERT_NE (window, nullptr);
    EXPECT_LT (window->getAlpha(), 1.0f); // fading in

    // The rows keep the popup look's sizes; the link rows carry their arrow.
    juce::PopupMenu::MenuItemIterator it (menu);
    const auto rows = popuptest::rows (*window);
    size_t index = 0;
    while (it.next())
    {
        EXPECT_EQ (rows[index++]->getHeight(), it.getItem().isSeparator ? 18 : 27);
        if (it.getItem().itemID >= 2)
        {
            EXPECT_NE (it.getItem().image, nullptr);
        }
    }

    ASSERT_NE (window, nullptr);
    const auto image = snapshot (*window, "ORVPopupHelpLNF_menu");
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 30), 5); // the ticked row and its dot
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 20);
    popuptest::closeMenus();
}

TEST_F (ORVPopupHelpLNFGui, RowsInEveryStateSnapshot)
{
    ORVPopupHelpLNF look;
    popuptest::RowGallery gallery (look, 27, 18);
    gallery.useWhiteIcon = true;
    const auto image = snapshot (gallery, "ORVPopupHelpLNF_rows");
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 50);
    EXPECT_GT (countPixelsNear (image, look.findColour (juce::PopupMenu::highlightedTextColourId), 30), 20);
}

TEST_F (ORVPopupHelpLNFGui, MenuWindowFadesInFromTransparentOver300Milliseconds)
{
    ORVPopupHelpLNF look;
    const int elapsed = popuptest::fadeInMilliseconds (look);
    // The animator's ticks are coarse and may start late: only the order of magnitude.
    EXPECT_GE (elapsed, 300 / 2);
    EXPECT_LT (elapsed, 300 + 1000);
    EXPECT_EQ (popuptest::fadeInMilliseconds (look, true), 0); // already showing: left alone
}
