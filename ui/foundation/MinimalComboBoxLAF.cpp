/*
 * Paints the closed combo box, supplies the label that shows its text and paints the popup's panel
 * and rows with helpers shared through popupdrawing. The constructor registers the colours, and
 * the drawing methods look most of them up again by id. textArea is the one source for the text
 * rectangle, used both for the label and for the placeholder drawn when nothing is selected. The
 * fade level is read while the outline is painted, so nothing about it is stored here.
 */
#include "MinimalComboBoxLAF.h"

#include "BinaryData.h"
#include "Drawable.h"
#include "PopupMenuDrawing.h"
#include "shared/identifiers/ThemePalette.h"

MinimalComboBoxLAF::MinimalComboBoxLAF()
{
    // With a fully transparent background JUCE can make the popup window non-opaque, so the
    // corners outside the rounded panel show what lies behind.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::textColourId, ThemePalette::textSecondary);
    setColour (juce::ComboBox::textColourId, ThemePalette::textPrimary);
    setColour (juce::ComboBox::focusedOutlineColourId, ThemePalette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);

    arrowDrawable = orv::Drawable::fromData (BinaryData::arrowdownicon_svg,
                                             static_cast<size_t> (BinaryData::arrowdownicon_svgSize));
    if (arrowDrawable != nullptr)
        arrowDrawable->setColour (ThemePalette::textSecondary);
}

// Defined here because the header only forward-declares orv::Drawable, and unique_ptr needs the
// full type to delete it.
MinimalComboBoxLAF::~MinimalComboBoxLAF() = default;

void MinimalComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    popupdrawing::drawComboPopupPanel (g, width, height);
}

void MinimalComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable*, const juce::Colour*)
{
    const auto textColour = findColour (juce::PopupMenu::textColourId);
    const juce::uint8 faint = 0x1a;

    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Drops the space above the line: a 9 px row loses 4 px, draws 1 px and leaves 4 px below.
        r.removeFromTop (juce::jmin (r.getHeight(), juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f)));
        g.setColour (textColour.withAlpha (faint));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const bool hot = isActive && isHighlighted;
    // A 200 x 30 row gives a 194 x 24 box, 3 px in on each side. The floor of 4 keeps the size
    // from going negative in tiny rows.
    const juce::Rectangle<float> box ((float) area.getX() + 3.0f, (float) area.getY() + 3.0f,
                                      (float) (juce::jmax (area.getWidth() - 2, 4) - 4),
                                      (float) (juce::jmax (area.getHeight() - 2, 4) - 4));

    // The highlight is drawn before the text, which goes on top of it, and the colour returned
    // here is the one the text then uses.
    const auto colour = popupdrawing::drawItemHighlight (g, box, isTicked, hot, textColour,
                                                         findColour (juce::PopupMenu::highlightedTextColourId), faint);

    g.setColour (colour);
    // The side inset is 1 + 5 + 8 px in rows at least 100 px wide and less in narrower ones, while
    // the vertical inset stays at 9 px. A 200 x 30 row leaves 172 x 12 for the text.
    auto r = area.reduced (1).reduced (juce::jmin (5, area.getWidth() / 20), 0).reduced (8);

    const auto font = getPopupMenuFont();
    g.setFont (font);

    if (hasSubMenu)
        popupdrawing::drawSubMenuArrow (g, r, font);

    r.removeFromRight (juce::jmin (3, r.getWidth()));
    popupdrawing::drawItemText (g, r, text, shortcutKeyText, font);
}

void MinimalComboBoxLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    idealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, 50, idealWidth, idealHeight);
}

void MinimalComboBoxLAF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const float f = getFadeAmount();
    // A fade of 0 gives the first colour of the chosen pair and 1 the second, with a blend
    // between. The label ignores the mouse, so the box itself still counts as hovered over its
    // text.
    const auto outline = box.isMouseOver (false)
                             ? findColour (juce::ComboBox::focusedOutlineColourId).interpolatedWith (ThemePalette::outline, f)
                             : ThemePalette::separator.interpolatedWith (ThemePalette::mutedB.darker (0.3f), f);
    g.setColour (outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) box.getWidth() - 1.0f, (float) box.getHeight() - 1.0f, 4.0f, 1.0f);

    if (arrowDrawable != nullptr)
    {
        arrowDrawable->setColour (ThemePalette::textSecondary);
        arrowDrawable->drawWithin (g, popupdrawing::comboArrowSquare (box.getWidth(), box.getHeight(), 12, 8).toFloat(),
                                   juce::RectanglePlacement::centred, 1.0f);
    }
}

juce::Font MinimalComboBoxLAF::getComboBoxFont (juce::ComboBox&)
{
    return getFont (body);
}

juce::Label* MinimalComboBoxLAF::createComboBoxTextBox (juce::ComboBox& box)
{
    // The combo box that asked for the label takes ownership of it, so it is not kept or deleted
    // here.
    auto* label = new juce::Label();
    label->setBorderSize (juce::BorderSize<int> (0));
    label->setFont (getComboBoxFont (box));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, findColour (juce::ComboBox::textColourId));
    // Clicks on the text fall through to the box, which opens the popup.
    label->setInterceptsMouseClicks (false, false);
    return label;
}

juce::Rectangle<int> MinimalComboBoxLAF::textArea (int boxWidth, int boxHeight) noexcept
{
    // A 100 px box gives x = 12, rest = 88 and a width of 56, so the text ends 32 px before the
    // right edge. At 30 px, rest is 18 and the width becomes 0.
    const int x = juce::jmin (boxWidth, 12);
    const int rest = juce::jmax (0, boxWidth - x);
    return { x, 0, rest - juce::jmin (rest, 32), juce::jmax (0, boxHeight) };
}

void MinimalComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (textArea (box.getWidth(), box.getHeight()));
}

juce::PopupMenu::Options MinimalComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // With nothing selected the id is 0, which JUCE does not accept as an item id, so no row is
    // preselected.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (30);
}

void MinimalComboBoxLAF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (findColour (juce::ComboBox::textColourId).withAlpha (1.0f));
    const auto font = label.getLookAndFeel().getLabelFont (label);
    g.setFont (font);

    const auto area = textArea (box.getWidth(), box.getHeight());
    // As many lines as fit, but at least one: with a 14 px font a 24 px high box allows 1 line and
    // a 30 px one allows 2.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

juce::BorderSize<int> MinimalComboBoxLAF::getLabelBorderSize (juce::Label&)
{
    return juce::BorderSize<int> (0);
}

// Nothing is cached from the fade level, so a change needs no work here; it shows when the box
// next repaints.
void MinimalComboBoxLAF::fadeChanged() {}
