/*
 * Checks how a look-and-feel sizes and draws a combo box and its popup menu. The plain tests ask
 * it for options and sizes, or let it draw one row into an image and read single pixels. The
 * fixture tests put real components on a panel or host, render them and count pixels near the
 * theme colours. The count is used for text and arrows because smoothed edges make exact pixel
 * values unreliable there.
 */
#include "ui/foundation/FilterComboBoxLNF.h"

#include "PopupMenuTestSupport.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"

#include <gtest/gtest.h>

namespace
{
// Opaque black, the colour the highlighted row is compared with: a pixel still equal to it counts
// as unpainted.
const juce::Colour background (0xff000000);
}

TEST (FilterComboBoxLNF, PopupOpensDownwardsAtLeastSixtyWideWithTwentyFourPixelRows)
{
    FilterComboBoxLNF look;
    juce::ComboBox box;
    // The box is only 30 wide, so the minimum width of 60 checked below has to come from the look
    // and not from the box.
    box.setSize (30, 24);
    box.addItem ("LP", 1);
    box.setSelectedId (1);
    juce::Label label;
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
    EXPECT_EQ (options.getMinimumWidth(), 60);
    EXPECT_EQ (options.getStandardItemHeight(), 24);
    // The two IDs differ on purpose: item 1 is kept in view because it is the box's selection, but
    // 0 means that no row starts out highlighted.
    EXPECT_EQ (options.getItemThatMustBeVisible(), 1);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 0);

    int w = 0, h = 0;
    look.getIdealPopupMenuItemSize ("Low Pass", false, 24, w, h);
    EXPECT_EQ (h, 24);
    // A separator ignores the standard height of 24 passed in and asks for 2 pixels instead.
    look.getIdealPopupMenuItemSize ({}, true, 24, w, h);
    EXPECT_EQ (h, 2);
    EXPECT_EQ (w, 40);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0u);
}

TEST (FilterComboBoxLNF, RowIconSitsAtTheRightWithTheArrowToItsLeft)
{
    FilterComboBoxLNF look;
    // The highlight colour is set to the accent so that it differs from the secondary colour of
    // plain rows. As the source icon is black, finding the accent inside it shows that the row
    // recolours the icon to match its text.
    look.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    auto icon = popuptest::blackSquareIcon();
    // r = (14, 9, 132, 6) for a 160 x 24 row: the icon fills x 130..145.
    const auto image = popuptest::drawItem (look, 160, 24, false, true, true, false, true, "Assign to", icon.get());
    EXPECT_EQ (image.getPixelAt (131, 12).getARGB(), ThemePalette::accent.getARGB());
    EXPECT_EQ (image.getPixelAt (145, 12).getARGB(), ThemePalette::accent.getARGB());
    EXPECT_EQ (image.getPixelAt (147, 12).getARGB(), background.getARGB());
    // The arrow's size follows the font: 0.6 of the ascent, cut to whole pixels. The searched
    // strip covers x 100 to 129, ending right before the icon at 130, so its first inked column
    // should be 130 - a, give or take one pixel for smoothing.
    const int a = (int) (0.6f * look.getPopupMenuFont().getAscent());
    const auto arrow = popuptest::inkColumns (image, background, { 100, 0, 30, 24 });
    ASSERT_FALSE (arrow.empty());
    EXPECT_NEAR (arrow.front(), 130 - a, 1);
    // No fill on a hot row.
    EXPECT_EQ (image.getPixelAt (4, 4).getARGB(), background.getARGB());
    // Unhighlighted, unticked rows are in the secondary text colour.
    const auto plain = popuptest::drawItem (look, 160, 24, false, true, false, false, false, "Assign to", icon.get());
    EXPECT_EQ (plain.getPixelAt (131, 12).getARGB(), ThemePalette::textSecondary.getARGB());
}

TEST (FilterComboBoxLNF, SeparatorIsEightPixelsInAtHigherAlpha)
{
    FilterComboBoxLNF look;
    const auto image = popuptest::drawItem (look, 100, 2, true, false, false, false, false, {}, nullptr, {});
    // Only the alpha is replaced, the colour stays that of the text. 0x4c is 76 of 255, about 0.3.
    const auto expected = look.findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c);
    EXPECT_TRUE (popuptest::sameColour (image.getPixelAt (8, 0), expected)); // round (0.5) = 0 rows off the top
    // Eight pixels off each side of a 100 pixel row leave x 8 to 91, so 7 and 92 are the nearest
    // columns that must stay clear.
    EXPECT_TRUE (popuptest::sameColour (image.getPixelAt (91, 0), expected));
    EXPECT_EQ (image.getPixelAt (7, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (92, 0).getAlpha(), 0);
    // The row is two pixels high but the line only one, so the second pixel row is untouched.
    EXPECT_EQ (image.getPixelAt (50, 1).getAlpha(), 0);
}

class FilterComboBoxLNFGui : public rumblix::test::GuiFixture
{
};

TEST_F (FilterComboBoxLNFGui, ShowsOnlyTheHeadingTextAndASmallArrowThatBrightenOnHover)
{
    FilterComboBoxLNF look;
    popuptest::DarkPanel panel;
    panel.setSize (240, 60);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setColour (juce::ComboBox::textColourId, ThemePalette::textSecondary);
    box.setColour (juce::ComboBox::arrowColourId, ThemePalette::textSecondary);
    box.addItem ("Low Pass", 1);
    box.setSelectedId (1);
    panel.addAndMakeVisible (box);
    box.setBounds (10, 10, 200, 40);

    // A juce::ComboBox shows its text through a child label, whose bounds and font are set by the
    // look.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (4, 1, 192, 38));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 21.0f);
    EXPECT_EQ (label->getFont().getTypefacePtr(), orv::LookAndFeel::getSemiBoldTypeface());

    const auto idle = snapshot (panel, "FilterComboBoxLNF_idle");
    // No box: the corners of the box show the panel's (empty) background.
    EXPECT_EQ (idle.getPixelAt (11, 11).getARGB(), ThemePalette::windowBackground.getARGB());
    // The 6 x 6 arrow at x = 200 - 19 = 181 (box coordinates), y = 17.
    const auto arrowArea = juce::Rectangle<int> (10 + 181, 10 + 17, 6, 6);
    EXPECT_GT (countPixelsNear (idle.getClippedImage (arrowArea), ThemePalette::textSecondary, 30), 4);
    // The strip ends at x 134, well short of the arrow at 191, so the count here comes from the
    // text alone.
    EXPECT_GT (countPixelsNear (idle.getClippedImage ({ 14, 11, 120, 38 }), ThemePalette::textSecondary, 30), 20);

    hover (box);
    popuptest::movePointer (box);
    const auto hovered = snapshot (panel, "FilterComboBoxLNF_hovered");
    const auto bright = ThemePalette::textSecondary.brighter (0.5f);
    EXPECT_GT (countPixelsNear (hovered.getClippedImage (arrowArea), bright, 20), 4);
    EXPECT_GT (countPixelsNear (hovered.getClippedImage ({ 14, 11, 120, 38 }), bright, 20), 20);
    exit (box);
    popuptest::movePointer (box, true);
    // The box lets go of the look while both still exist, as JUCE expects when a component has
    // been given its own look-and-feel.
    box.setLookAndFeel (nullptr);
}

TEST_F (FilterComboBoxLNFGui, PopupSnapshotWithIconsAndSectionHeader)
{
    FilterComboBoxLNF look;
    look.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    look.setColour (juce::PopupMenu::headerTextColourId, ThemePalette::textSecondary);
    juce::Component host;
    host.setSize (400, 300);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    menu.addSectionHeader ("Assign to:");
    menu.addItem (1, "Macro A", true, true);
    juce::PopupMenu::Item withIcon ("Macro B");
    withIcon.itemID = 2;
    withIcon.image = popuptest::blackSquareIcon();
    // An item owns its image, so moving it hands the drawable to the menu instead of copying it.
    menu.addItem (std::move (withIcon));
    menu.addSeparator();
    menu.addItem (3, "Reset");

    juce::ComboBox box;
    host.addAndMakeVisible (box);
    box.setBounds (10, 10, 40, 24);
    juce::Label label;
    // The safe pointer becomes null if the window is deleted while the test still uses it, hence
    // the null checks before it is read. Clearing the target component changes that one option;
    // the minimum width and row height from the look remain.
    juce::Component::SafePointer<juce::Component> window = popuptest::showInside (host, menu, look.getOptionsForComboBoxPopupMenu (box, label)
                                                                  .withTargetComponent (nullptr));
    ASSERT_NE (window, nullptr);
    EXPECT_LT (window->getAlpha(), 1.0f); // fading in
    EXPECT_GE (window->getWidth(), 60);
    ASSERT_NE (window, nullptr);
    const auto image = snapshot (*window, "FilterComboBoxLNF_popup");
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 30), 10);
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 20);
    // The menu draws with a look that is local to this test, so it has to be closed before the
    // look is destroyed.
    popuptest::closeMenus();
}

TEST_F (FilterComboBoxLNFGui, RowsInEveryStateSnapshot)
{
    FilterComboBoxLNF look;
    look.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    popuptest::RowGallery gallery (look, 24, 2);
    gallery.useWhiteIcon = false;
    const auto image = snapshot (gallery, "FilterComboBoxLNF_rows");
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 50);
    EXPECT_GT (countPixelsNear (image, look.findColour (juce::PopupMenu::highlightedTextColourId), 30), 20);
}

TEST_F (FilterComboBoxLNFGui, MenuWindowFadesInFromTransparentOver200Milliseconds)
{
    FilterComboBoxLNF look;
    const int elapsed = popuptest::fadeInMilliseconds (look);
    // The animator's ticks are coarse and may start late: only the order of magnitude.
    EXPECT_GE (elapsed, 200 / 2);
    EXPECT_LT (elapsed, 200 + 1000);
    EXPECT_EQ (popuptest::fadeInMilliseconds (look, true), 0); // already showing: left alone
}
