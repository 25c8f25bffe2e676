/*
 * Checks a popup menu look by painting its parts into images and reading the pixels back, then by
 * opening real menus. The plain tests call the look's methods directly or through the popuptest
 * helpers, and share one geometry: rows 27 px high, separators 18, and 16 px insets at the left
 * and right. Text and icons are found as ink, meaning pixels that differ from a known background.
 * The fixture tests show a menu inside a host component, compare its rows with the menu's items
 * and time the fade.
 */
#include "ui/foundation/ORVPopupLNF.h"

#include "PopupMenuTestSupport.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/foundation/LookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Ink is measured against this colour, so an image searched for ink has to be filled with it
// first.
const juce::Colour background (0xff000000);
}

TEST (ORVPopupLNF, RowsAre27HighAndSeparators18WithTheBookFont)
{
    ORVPopupLNF look;
    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    EXPECT_EQ (look.getPopupMenuFont().getTypefacePtr(), font.getTypefacePtr());
    // The standard height a caller proposes must not change the result, whether it is 0, below 27
    // or above it.
    for (const int standard : { 0, 24, 30 })
    {
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize ("Rename Pack", false, standard, w, h);
        EXPECT_EQ (h, 27);
        // The 56 px match the other measurements here: 16 px inset, 14 px icon strip, 10 px gap
        // and 16 px inset. A separator has no text, so its width is the 56 alone.
        EXPECT_EQ (w, (int) std::ceil (font.getStringWidthFloat ("Rename Pack")) + 56);
        look.getIdealPopupMenuItemSize ({}, true, standard, w, h);
        EXPECT_EQ (h, 18);
        EXPECT_EQ (w, 56);
    }
    EXPECT_EQ (look.getPopupMenuBorderSize(), 10);
    // Alpha is zero because the visible panel is painted by drawPopupMenuBackground, which leaves
    // its corners clear.
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), 0xfffcc400u);
}

TEST (ORVPopupLNF, PanelIsTheWindowBackgroundWithACorner4Outline)
{
    ORVPopupLNF look;
    const auto image = popuptest::draw (120, 80, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 120, 80); });
    EXPECT_EQ (image.getPixelAt (60, 40).getARGB(), ThemePalette::windowBackground.getARGB());
    // The outline is sampled at the middle of the top and right edges, away from the rounded
    // corners.
    EXPECT_TRUE (popuptest::sameColour (image.getPixelAt (60, 0), ThemePalette::popupOutline, 3));
    EXPECT_TRUE (popuptest::sameColour (image.getPixelAt (119, 40), ThemePalette::popupOutline, 3));
    EXPECT_EQ (image.getPixelAt (0, 79).getAlpha(), 0); // no shadow
}

TEST (ORVPopupLNF, SeparatorIsOneSeparatorColouredRowInsideTheInsets)
{
    ORVPopupLNF look;
    // r = (16, 6, 68, 6): the line at y = 6 + (6 - 1) / 2 = 8.
    const auto image = popuptest::drawItem (look, 100, 18, true, false, false, false, false, {}, nullptr, {});
    // Each pixel is compared, so a second line, a blurred edge or a stray mark also fails. The
    // line covers x = 16 to 83, since 16 + 68 = 84 is exclusive, and the rest must stay
    // transparent.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const bool onLine = y == 8 && x >= 16 && x < 84;
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), onLine ? ThemePalette::separator.getARGB() : 0u) << x << "," << y;
        }
}

TEST (ORVPopupLNF, TextIsSecondaryUnlessHotOrTickedAndTheOwnersColourIsIgnored)
{
    ORVPopupLNF look;
    struct Case
    {
        bool active, highlighted, ticked;
        juce::Colour expected;
    };
    // Highlighting gives the accent colour only to an active row, while a tick gives it even to an
    // inactive one.
    const Case cases[] = {
        { true, false, false, ThemePalette::textSecondary }, { true, true, false, ThemePalette::accent },
        { false, true, false, ThemePalette::textSecondary }, { true, false, true, ThemePalette::accent },
        { false, false, true, ThemePalette::accent },
    };
    // Pure red is far from both expected colours, so finding it would mean that the colour passed
    // in was used.
    const juce::Colour ownersColour (0xffff0000);
    for (const auto& c : cases)
    {
        const auto image = popuptest::draw (200, 27, [&] (juce::Graphics& g) {
            g.fillAll (background);
            // Called directly, because the test has to hand in the owner's colour as the last
            // argument.
            look.drawPopupMenuItem (g, { 0, 0, 200, 27 }, false, c.active, c.highlighted, c.ticked, false, "MMMM", {},
                                    nullptr, &ownersColour);
        });
        EXPECT_GT (popuptest::countNear (image, c.expected, image.getBounds(), 30), 4)
            << c.active << c.highlighted << c.ticked;
        EXPECT_EQ (popuptest::countNear (image, ownersColour, image.getBounds(), 60), 0);
        // No highlight bar and no tick mark: everything outside the text stays background.
        EXPECT_EQ (popuptest::inkColumns (image, background, { 0, 0, 16, 27 }).size(), 0u);
        EXPECT_EQ (popuptest::inkColumns (image, background, { 120, 0, 80, 27 }).size(), 0u);
    }
}

TEST (ORVPopupLNF, IconStripArrowStripAndGapComeOffTheTextArea)
{
    ORVPopupLNF look;
    // The icon is black, so accent pixels inside its strip can only come from tinting.
    auto icon = popuptest::blackSquareIcon();
    const auto image = popuptest::drawItem (look, 200, 27, false, true, true, false, true, "Item", icon.get());

    // The icon fills the 14 px strip from x = 16, tinted to the text colour.
    EXPECT_EQ (image.getPixelAt (20, 13).getARGB(), ThemePalette::accent.getARGB());
    // The strip covers x = 16 to 29, which makes this its last column.
    EXPECT_EQ (image.getPixelAt (29, 13).getARGB(), ThemePalette::accent.getARGB());
    // Text after the 10 px gap: x >= 16 + 14 + 10 = 40.
    const auto text = popuptest::inkColumns (image, background, { 31, 0, 100, 27 });
    // The search starts at x = 31, past the icon strip, so the first ink found belongs to the
    // text. The assertion also protects front() from an empty result.
    ASSERT_FALSE (text.empty());
    EXPECT_GE (text.front(), 40);
    EXPECT_LE (text.front(), 42);
    // The arrow takes (int) 0.6 x ascent at the right end of r (200 - 16 = 184).
    const int a = (int) (0.6f * look.getPopupMenuFont().getAscent());
    const auto arrow = popuptest::inkColumns (image, background, { 150, 0, 50, 27 });
    ASSERT_FALSE (arrow.empty());
    EXPECT_NEAR (arrow.front(), 184 - a, 1);
    EXPECT_LE (arrow.back(), 184);
}

TEST (ORVPopupLNF, AreaNarrowerThan32DrawsNothingForTheText)
{
    ORVPopupLNF look;
    // The two 16 px insets use up 32 px, so even the widest case leaves no room for text. The row
    // is also highlighted, ticked and given a shortcut, to show that none of these paints outside
    // the text area.
    for (const int width : { 0, 20, 31, 32 })
    {
        // An image needs at least one column, so width 0 is drawn as 1.
        const auto image = popuptest::drawItem (look, juce::jmax (1, width), 27, false, true, true, true, false, "Text",
                                                nullptr, background, "Ctrl+S");
        EXPECT_EQ (popuptest::inkColumns (image, background, image.getBounds()).size(), 0u) << width;
    }
}

TEST (ORVPopupLNF, ShortcutIsDrawnSmallerAtTheRight)
{
    ORVPopupLNF look;
    const auto image = popuptest::drawItem (look, 240, 27, false, true, false, false, false, "Save", nullptr, background,
                                            "Ctrl+S");
    // Only the right half is searched: "Save" sits at the left, so ink found here is the
    // shortcut's.
    const auto ink = popuptest::inkColumns (image, background, { 120, 0, 120, 27 });
    ASSERT_FALSE (ink.empty());
    // The last inked column must lie in 221 to 223, close against the right inset that starts at
    // 224.
    EXPECT_GE (ink.back(), 240 - 16 - 3);
    EXPECT_LT (ink.back(), 240 - 16);
}

TEST (ORVPopupLNF, SectionHeaderUsesTheBoldFontInTheHeaderColour)
{
    ORVPopupLNF look;
    // Green is set just for this test, so the pixels counted below show that the header colour is
    // looked up when drawing.
    look.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff00ff00));
    const auto image = popuptest::draw (200, 27, [&] (juce::Graphics& g) {
        g.fillAll (background);
        look.drawPopupMenuSectionHeader (g, { 0, 0, 200, 27 }, "PACKS");
    });
    EXPECT_GT (popuptest::countNear (image, juce::Colour (0xff00ff00), image.getBounds(), 30), 10);
    // Unlike an item's text, the header starts at the left edge of its area, without the 16 px
    // inset.
    EXPECT_LE (popuptest::inkColumns (image, background, image.getBounds()).front(), 2); // centred left
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need the fixture have
// a suite name of their own.
class ORVPopupLNFGui : public rumblix::test::GuiFixture
{
};

TEST_F (ORVPopupLNFGui, ShownMenuHasTheDarkPanelItsRowSizesAndFadesIn)
{
    // Declared before the menu that refers to it, so that it is destroyed later.
    ORVPopupLNF look;
    juce::Component host;
    host.setSize (500, 400);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    menu.addSectionHeader ("Pack");
    menu.addItem (1, "Rename Pack");
    menu.addItem (2, "Favourite", true, true);
    menu.addSeparator();
    juce::PopupMenu::Item withIcon ("Export Pack");
    withIcon.itemID = 3;
    withIcon.image = popuptest::blackSquareIcon();
    menu.addItem (std::move (withIcon));
    menu.addItem (4, "Delete Pack", false);

    // A SafePointer turns null if the window is deleted, which is why it can be checked again
    // before the snapshot.
    juce::Component::SafePointer<juce::Component> window = popuptest::showInside (host, menu);
    ASSERT_NE (window, nullptr);
    // Has to be read right after showing, before the fade can finish.
    EXPECT_LT (window->getAlpha(), 1.0f); // fading in

    const auto rows = popuptest::rows (*window);
    juce::PopupMenu::MenuItemIterator it (menu);
    size_t index = 0;
    while (it.next())
    {
        ASSERT_LT (index, rows.size());
        const auto& item = it.getItem();
        if (! item.isSectionHeader)
        {
            EXPECT_EQ (rows[index]->getHeight(), item.isSeparator ? 18 : 27) << item.text;
        }
        // Headers are counted too, although their height is not checked; otherwise the items and
        // row components would fall out of step.
        ++index;
    }

    ASSERT_NE (window, nullptr);
    const auto image = snapshot (*window, "ORVPopupLNF_menu");
    // Five pixels above the bottom lies inside the 10 px border, where no row can cover the panel.
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 5).getARGB(),
               ThemePalette::windowBackground.getARGB());
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 30), 20); // the ticked row
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 20);
    // The menu window still uses the look and the host, so it is closed before these locals go out
    // of scope.
    popuptest::closeMenus();
}

TEST_F (ORVPopupLNFGui, RowsInEveryStateSnapshot)
{
    ORVPopupLNF look;
    popuptest::RowGallery gallery (look, 27, 18);
    gallery.useWhiteIcon = false;
    const auto image = snapshot (gallery, "ORVPopupLNF_rows");
    // The two counts ask for both the normal and the highlighted text colour, so a gallery painted
    // in a single state would fail.
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 50);
    EXPECT_GT (countPixelsNear (image, look.findColour (juce::PopupMenu::highlightedTextColourId), 30), 20);
}

TEST_F (ORVPopupLNFGui, MenuWindowFadesInFromTransparentOver200Milliseconds)
{
    ORVPopupLNF look;
    const int elapsed = popuptest::fadeInMilliseconds (look);
    // The animator's ticks are coarse and may start late: only the order of magnitude.
    EXPECT_GE (elapsed, 200 / 2);
    // With the bound above, 100 to 1199 ms are accepted for a nominal 200.
    EXPECT_LT (elapsed, 200 + 1000);
    EXPECT_EQ (popuptest::fadeInMilliseconds (look, true), 0); // already showing: left alone
}
