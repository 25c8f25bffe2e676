/*
 * Draws a combo box as bare text with an arrow, and its popup as a custom panel with tinted rows.
 * JUCE calls these methods while it lays out and paints the box, its label and its menu. The
 * shared panel, arrow and text drawing comes from popupdrawing. Colours are looked up at each
 * paint, and SVG icons are tinted on copies, so the originals stay black for the next recolouring.
 */
#include "FilterComboBoxLNF.h"

#include "BinaryData.h"
#include "PopupMenuDrawing.h"
#include "shared/identifiers/ThemePalette.h"

FilterComboBoxLNF::FilterComboBoxLNF()
{
    // JUCE makes a menu window opaque when this colour is opaque. Zero alpha lets whatever the
    // panel leaves unpainted show through where the platform supports it.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    arrowDrawable = juce::Drawable::createFromImageData (BinaryData::arrowdownicon_svg,
                                                         static_cast<size_t> (BinaryData::arrowdownicon_svgSize));
}

FilterComboBoxLNF::~FilterComboBoxLNF() = default;

void FilterComboBoxLNF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    popupdrawing::drawComboPopupPanel (g, width, height);
}

void FilterComboBoxLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (8, 0);
        // Centres the one-pixel line: a row 9 high loses 4 px from the top, and the line takes the
        // fifth.
        r.removeFromTop (juce::jmin (r.getHeight(), juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f)));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A ticked row has the highlight colour even when inactive, while hovering alone does not
    // light up an inactive row.
    const auto colour = (isActive && isHighlighted) || isTicked ? findColour (juce::PopupMenu::highlightedTextColourId)
                                                                : ThemePalette::textSecondary;
    // The side inset adapts to narrow menus: a row 200 wide loses 1 + 5 + 8 px on each side and
    // keeps 172, while one 60 wide loses 1 + 3 + 8 and keeps 36.
    auto r = area.reduced (1).reduced (juce::jmin (5, area.getWidth() / 20), 0).reduced (8);
    const auto font = getPopupMenuFont();
    g.setColour (colour);
    g.setFont (font);

    if (icon != nullptr)
    {
        // Each removeFromRight shrinks r, so the order sets the layout: the icon takes the right
        // edge, and the submenu arrow and text get what remains.
        const auto iconArea = r.removeFromRight (juce::jmin (16, r.getWidth()));
        if (auto tinted = popupdrawing::recolouredCopy (icon, juce::Colours::black, colour))
            tinted->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::fillDestination, 1.0f);
        // Set again so that the text does not depend on the colour the icon drawing left behind.
        g.setColour (colour);
    }

    if (hasSubMenu)
        popupdrawing::drawSubMenuArrow (g, r, font);

    r.removeFromRight (juce::jmin (3, r.getWidth()));
    popupdrawing::drawItemText (g, r, text, shortcutKeyText, font);
}

void FilterComboBoxLNF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    g.setFont (getFont (bodyBold));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawText (sectionName, area.toFloat(), juce::Justification::centredLeft, true);
}

// Draws only the arrow, with no background or outline, and nothing at all if the arrow SVG could
// not be read.
void FilterComboBoxLNF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    if (arrowDrawable == nullptr)
        return;

    auto colour = box.findColour (juce::ComboBox::arrowColourId);
    if (box.isMouseOver (false))
        colour = colour.brighter (0.5f);

    auto arrow = popupdrawing::recolouredCopy (arrowDrawable.get(), juce::Colours::black, colour);
    arrow->drawWithin (g, popupdrawing::comboArrowSquare (box.getWidth(), box.getHeight(), 13, 6).toFloat(),
                       juce::RectanglePlacement::fillDestination, 1.0f);
}

juce::Font FilterComboBoxLNF::getComboBoxFont (juce::ComboBox&)
{
    return getFont (heading);
}

void FilterComboBoxLNF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves 4 px at the sides and 1 px above and below: a 100 x 24 box gets a 92 x 22 label.
    // Boxes too small for the margins give a zero size, not a negative one.
    label.setBounds (4, 1, juce::jmax (box.getWidth() - 8, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options FilterComboBoxLNF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // One column makes a long list scroll instead of spreading sideways, and the selected item is
    // scrolled into view on opening.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (60)
        .withMaximumNumColumns (1)
        .withStandardItemHeight (24);
}

void FilterComboBoxLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto colour = label.findColour (juce::Label::textColourId);
    // Uses the parent's hover state and the same brightening as drawComboBox, so the text and
    // arrow of a box light up together.
    if (auto* parent = label.getParentComponent(); parent != nullptr && parent->isMouseOver (false))
        colour = colour.brighter (0.5f);

    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.setColour (colour);
    g.setFont (font);
    // Allows as many lines as fit whole: 30 px with a 14 px font gives 2. An area lower than the
    // font still gets one line.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

// The drawing above reads no fade amount, so a new one needs no work here.
void FilterComboBoxLNF::fadeChanged() {}
