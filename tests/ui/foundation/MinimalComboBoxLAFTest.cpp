/*
 * Covers the pared-down combo box look: its colour overrides, row sizes, label placement, outline
 * states and popup. The plain tests call the look's functions directly or draw into an image,
 * while the fixture tests host a real box on a panel or open its menu. The hover fade level is
 * stored in the look and not in the box, so a test that changes it must set it back before
 * checking another state. Boxes are detached from the look before a test ends.
 */
#include "ui/foundation/MinimalComboBoxLAF.h"

#include "PopupMenuTestSupport.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background (0xff000000);

// Passes the box's full area as the button area and false for the pressed state, so differences
// between images come from the box and from the look's fade level.
juce::Image drawBox (MinimalComboBoxLAF& look, juce::ComboBox& box)
{
    return popuptest::draw (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) {
        look.drawComboBox (g, box.getWidth(), box.getHeight(), false, 0, 0, box.getWidth(), box.getHeight(), box);
    });
}
} // namespace

TEST (MinimalComboBoxLAF, ColoursOverrideTheEditorLook)
{
    MinimalComboBoxLAF look;
    const std::pair<int, juce::uint32> table[] = {
        { juce::PopupMenu::backgroundColourId, 0x00000000 },    { juce::PopupMenu::textColourId, 0xff92969e },
        { juce::ComboBox::textColourId, 0xfff1f1f1 },           { juce::ComboBox::focusedOutlineColourId, 0xfffcc400 },
        { juce::PopupMenu::highlightedTextColourId, 0xfffcc400 },
    };
    for (const auto& [id, argb] : table)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST (MinimalComboBoxLAF, RowsAre30HighAndSeparators3WithTheComboHeight)
{
    MinimalComboBoxLAF look;
    juce::ComboBox box;
    box.setSize (120, 30);
    juce::Label label;
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    // The options carry the box's height of 30 as the standard row height, and the sizes below are
    // computed from it: a separator is 30 / 10 = 3 high, and a text row is 2 x 30 = 60 wider than
    // its text.
    const int standard = options.getStandardItemHeight();
    EXPECT_EQ (standard, 30);
    EXPECT_EQ (options.getMinimumWidth(), 120);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getTargetComponent(), &box);

    int w = 0, h = 0;
    look.getIdealPopupMenuItemSize ("Sine", false, standard, w, h);
    EXPECT_EQ (h, 30);
    EXPECT_EQ (w, (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("Sine")) + 60);
    look.getIdealPopupMenuItemSize ({}, true, standard, w, h);
    EXPECT_EQ (h, 3);
    EXPECT_EQ (w, 50);
}

TEST (MinimalComboBoxLAF, LabelTakesTheBoxLessTwelveLeftAndThirtyTwoRight)
{
    const std::pair<int, juce::Rectangle<int>> table[] = {
        { 200, { 12, 0, 156, 24 } }, { 44, { 12, 0, 0, 24 } }, { 43, { 12, 0, 0, 24 } },
        { 45, { 12, 0, 1, 24 } },    { 8, { 8, 0, 0, 24 } },   { 0, { 0, 0, 0, 24 } },
    };
    // 200 - 12 - 32 = 156. Below 44 the width stops at 0 instead of turning negative, and below 12
    // the left inset shrinks to the box's width, so at 8 the area starts at 8 and stays inside the
    // box.
    for (const auto& [width, area] : table)
        EXPECT_EQ (MinimalComboBoxLAF::textArea (width, 24), area) << width;

    MinimalComboBoxLAF look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 40, 24);
    // The label is a child that the box creates through its look, so it exists once the look is
    // set. The same pointer is used after the resize, where the box lays it out again: 160 - 44 =
    // 116.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getWidth(), 0);
    box.setBounds (0, 0, 160, 24);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (12, 0, 116, 24));
    EXPECT_EQ (label->getBorderSize(), juce::BorderSize<int> (0));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xfff1f1f1u);
    box.setLookAndFeel (nullptr);
}

TEST (MinimalComboBoxLAF, IdleOutlineGreysWithTheFadeLevel)
{
    MinimalComboBoxLAF look;
    juce::ComboBox box;
    box.setSize (100, 24);
    EXPECT_EQ (drawBox (look, box).getPixelAt (50, 0).withAlpha (1.0f).getARGB(), ThemePalette::separator.getARGB());
    // At full fade the idle outline moves from the separator colour to a slightly greyer one. The
    // two differ by only a few steps per channel, so the comparison is exact.
    look.setFadeAmount (1.0f);
    const auto faded = drawBox (look, box).getPixelAt (50, 0).withAlpha (1.0f).getARGB();
    EXPECT_EQ (faded, 0xff3f4249u);
    // No fill inside; the arrow's 8 x 8 square is 20 px from the right.
    const auto image = drawBox (look, box);
    EXPECT_EQ (image.getPixelAt (40, 12).getAlpha(), 0);
    const auto arrow = popuptest::inkColumns (image, {}, { 60, 2, 38, 20 });
    ASSERT_FALSE (arrow.empty());
    EXPECT_GE (arrow.front(), 80);
    EXPECT_LE (arrow.back(), 87);
}

TEST (MinimalComboBoxLAF, RowDrawingFillsHotRowsAndIgnoresIcons)
{
    MinimalComboBoxLAF look;
    auto icon = popuptest::blackSquareIcon (juce::Colours::red);
    // Expected colour of a hot row: its text colour at alpha 0x1a, about a tenth, blended over the
    // black backdrop.
    const auto fillOf = [] (juce::Colour c) { return background.overlaidWith (c.withAlpha ((juce::uint8) 0x1a)); };
    struct Case
    {
        bool highlighted, ticked;
        juce::Colour fill, text;
    };
    const Case cases[] = {
        { true, false, fillOf (ThemePalette::textSecondary), ThemePalette::textSecondary.brighter (0.9f) },
        { true, true, fillOf (ThemePalette::accent), ThemePalette::accent },
        { false, true, background, ThemePalette::accent },
        { false, false, background, ThemePalette::textSecondary },
    };
    for (const auto& c : cases)
    {
        const auto image = popuptest::drawItem (look, 160, 30, false, true, c.highlighted, c.ticked, false, "Saw",
                                                icon.get());
        EXPECT_EQ (image.getPixelAt (150, 25).getARGB(), c.fill.getARGB()) << c.highlighted << c.ticked;
        EXPECT_GT (popuptest::countNear (image, c.text, image.getBounds(), 30), 5) << c.highlighted << c.ticked;
        // The icon passed in is red, a colour no row uses, so a count of zero proves that it was
        // not painted. The text keeps its normal start at 14, so no space is reserved for the icon
        // either.
        EXPECT_EQ (popuptest::countNear (image, juce::Colours::red, image.getBounds(), 60), 0);
        // Text from x = 1 + min(5, 8) + 8 = 14.
        const auto ink = popuptest::inkColumns (image, image.getPixelAt (150, 15), { 4, 9, 150, 12 });
        ASSERT_FALSE (ink.empty());
        EXPECT_GE (ink.front(), 14);
        EXPECT_LE (ink.front(), 16);
    }
}

class MinimalComboBoxLAFGui : public rumblix::test::GuiFixture
{
};

TEST_F (MinimalComboBoxLAFGui, HoveredOutlineIsAccentAndFadesToTheOutlineGrey)
{
    MinimalComboBoxLAF look;
    popuptest::DarkPanel panel;
    panel.setSize (300, 100);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.addItem ("Sine", 1);
    box.addItem ("Saw", 2);
    box.setSelectedId (2);
    panel.addAndMakeVisible (box);
    box.setBounds (20, 30, 160, 30);

    hover (box);
    popuptest::movePointer (box);
    // Asserted because the accent outline depends on the box really being hovered; without this, a
    // pointer that failed to arrive would look like a drawing error.
    ASSERT_TRUE (box.isMouseOver (false));
    auto image = snapshot (panel, "MinimalComboBoxLAF_hovered");
    // The box's top edge is at y = 30 in the panel, so this pixel lies on the outline. The alpha
    // is forced to 1 to compare the colour without the edge's partial coverage.
    EXPECT_EQ (image.getPixelAt (100, 30).withAlpha (1.0f).getARGB(), ThemePalette::accent.getARGB());
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 32, 30, 100, 30 }), ThemePalette::textPrimary, 60), 5);

    // The pointer is still over the box, so full fade alone takes the hovered outline from accent
    // to grey.
    look.setFadeAmount (1.0f);
    image = render (panel);
    EXPECT_EQ (image.getPixelAt (100, 30).withAlpha (1.0f).getARGB(), ThemePalette::outline.getARGB());

    // The level goes back to 0 first, since the idle outline also depends on it and would
    // otherwise show the faded grey.
    look.setFadeAmount (0.0f);
    exit (box);
    popuptest::movePointer (box, true);
    image = snapshot (panel, "MinimalComboBoxLAF_idle");
    EXPECT_EQ (image.getPixelAt (100, 30).withAlpha (1.0f).getARGB(), ThemePalette::separator.getARGB());
    box.setLookAndFeel (nullptr);
}

TEST_F (MinimalComboBoxLAFGui, PlaceholderTextIsFullPrimaryColour)
{
    MinimalComboBoxLAF look;
    popuptest::DarkPanel panel;
    panel.setSize (220, 40);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setTextWhenNothingSelected ("Choose a pack");
    box.setColour (juce::ComboBox::textColourId, juce::Colours::red); // the look's colour wins
    panel.addAndMakeVisible (box);
    box.setBounds (10, 5, 200, 30);
    const auto image = snapshot (panel, "MinimalComboBoxLAF_placeholder");
    // JUCE's stock look draws this text at half alpha, which over a dark panel falls well outside
    // a tolerance of 30, so the count also shows that the placeholder is not dimmed.
    EXPECT_GT (countPixelsNear (image, ThemePalette::textPrimary, 30), 10);
    EXPECT_EQ (countPixelsNear (image, juce::Colours::red, 60), 0);
    box.setLookAndFeel (nullptr);
}

TEST_F (MinimalComboBoxLAFGui, PopupShowsThirtyPixelRowsOnTheDarkPanel)
{
    MinimalComboBoxLAF look;
    juce::Component host;
    host.setSize (400, 400);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.addItem ("Sine", 1);
    box.addItem ("Saw", 2);
    box.addSeparator();
    box.addItem ("Square", 3);
    box.setSelectedId (2);
    host.addAndMakeVisible (box);
    box.setBounds (20, 20, 160, 30);

    // The box's own popup, ticked as the box ticks it, shown inside the host.
    juce::Label label;
    // Copies the menu, so the ticks set below do not alter the box's own menu. Item 2, "Saw", is
    // the one that gets ticked.
    auto popup = *box.getRootMenu();
    for (juce::PopupMenu::MenuItemIterator ticks (popup, true); ticks.next();)
        ticks.getItem().isTicked = ticks.getItem().itemID == box.getSelectedId();
    popup.setLookAndFeel (&look);
    auto* menu = &popup;
    // Starts from the options the look gives the box and drops the box as the target, since the
    // window is placed inside the host instead of beside the box.
    juce::Component::SafePointer<juce::Component> window = popuptest::showInside (host, popup, look.getOptionsForComboBoxPopupMenu (box, label)
                                                                  .withTargetComponent (nullptr));
    ASSERT_NE (window, nullptr);
    EXPECT_LT (window->getAlpha(), 1.0f); // fading in
    EXPECT_GE (window->getWidth(), 160);
    juce::PopupMenu::MenuItemIterator it (*menu);
    const auto rows = popuptest::rows (*window);
    size_t index = 0;
    while (it.next())
        EXPECT_EQ (rows[index++]->getHeight(), it.getItem().isSeparator ? 3 : 30) << it.getItem().text;

    ASSERT_NE (window, nullptr);
    const auto image = snapshot (*window, "MinimalComboBoxLAF_popup");
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 6).getARGB(),
               ThemePalette::popupBackground.getARGB());
    // Nothing is hovered, so the accent pixels come from the ticked row.
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 30), 10); // the ticked "Saw"
    popuptest::closeMenus();
    box.setLookAndFeel (nullptr);
}

TEST_F (MinimalComboBoxLAFGui, RowsInEveryStateSnapshot)
{
    MinimalComboBoxLAF look;
    popuptest::RowGallery gallery (look, 30, 3);
    gallery.useWhiteIcon = false;
    const auto image = snapshot (gallery, "MinimalComboBoxLAF_rows");
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 50);
    EXPECT_GT (countPixelsNear (image, look.findColour (juce::PopupMenu::highlightedTextColourId), 30), 20);
}

TEST_F (MinimalComboBoxLAFGui, MenuWindowFadesInFromTransparentOver200Milliseconds)
{
    MinimalComboBoxLAF look;
    // Measured again for this look, with the same 100 to 1199 ms range, because a menu's fade
    // depends on the look that prepares its window.
    const int elapsed = popuptest::fadeInMilliseconds (look);
    // The animator's ticks are coarse and may start late: only the order of magnitude.
    EXPECT_GE (elapsed, 200 / 2);
    EXPECT_LT (elapsed, 200 + 1000);
    EXPECT_EQ (popuptest::fadeInMilliseconds (look, true), 0); // already showing: left alone
}
