/*
 * Gives the editor's components their shared appearance. The constructor puts colours into JUCE's
 * colour ids; the drawing callbacks JUCE calls later read some back with findColour and take
 * others straight from ThemePalette, so changing an id does not reach everything. Fonts come from
 * getFont, which pairs a lazily made typeface with a height from one table. Popup rows are
 * measured by idealPopupMenuItemSize and then painted by drawPopupMenuItem, both starting from
 * getPopupMenuFont.
 */
#include "LookAndFeel.h"

#include "BinaryData.h"
#include "Button.h"
#include "Drawable.h"
#include "PopupMenuDrawing.h"
#include "shared/identifiers/ThemePalette.h"

namespace orv
{
namespace
{
juce::Typeface::Ptr typefaceFrom (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}
} // namespace

juce::Typeface::Ptr LookAndFeel::getBookTypeface()
{
    // Built on the first call and then kept, so a null result is kept as well; getFont therefore
    // checks for null on each use.
    static const juce::Typeface::Ptr typeface = typefaceFrom (BinaryData::UiSansBook_otf, BinaryData::UiSansBook_otfSize);
    return typeface;
}

juce::Typeface::Ptr LookAndFeel::getSemiBoldTypeface()
{
    static const juce::Typeface::Ptr typeface =
        typefaceFrom (BinaryData::UiSansSemiBold_otf, BinaryData::UiSansSemiBold_otfSize);
    return typeface;
}

juce::Typeface::Ptr LookAndFeel::getBookTypefaceAlt()
{
    static const juce::Typeface::Ptr typeface = typefaceFrom (BinaryData::UiSansBook_otf, BinaryData::UiSansBook_otfSize);
    return typeface;
}

LookAndFeel::LookAndFeel()
{
    const juce::Colour transparent (0x00000000);
    const juce::Colour black (0xff000000);

    setColour (juce::TextButton::buttonColourId, ThemePalette::accent);
    setColour (juce::TextButton::buttonOnColourId, ThemePalette::accent);
    setColour (juce::TextButton::textColourOffId, black);
    setColour (juce::TextButton::textColourOnId, black);

    setColour (Button::textColourId, black);
    setColour (Button::backgroundColourId, juce::Colour (0xffe9a602));
    setColour (Button::outlineColourId, juce::Colour (0xffe9a602));

    setColour (juce::TextEditor::backgroundColourId, transparent);
    setColour (juce::TextEditor::textColourId, ThemePalette::textPrimary);
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x1affffff));
    setColour (juce::TextEditor::highlightedTextColourId, ThemePalette::textPrimary);
    setColour (juce::TextEditor::outlineColourId, ThemePalette::separator);
    setColour (juce::TextEditor::focusedOutlineColourId, ThemePalette::accent);
    setColour (juce::TextEditor::shadowColourId, transparent);
    setColour (juce::Label::textColourId, ThemePalette::textSecondary);
    setColour (juce::Label::textWhenEditingColourId, ThemePalette::textPrimary);
    setColour (juce::Label::outlineWhenEditingColourId, ThemePalette::accent);
    setColour (juce::CaretComponent::caretColourId, ThemePalette::accent);
    setColour (juce::ScrollBar::backgroundColourId, transparent);
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x33ffffff));
    setColour (juce::ScrollBar::trackColourId, transparent);
    setColour (juce::AlertWindow::backgroundColourId, ThemePalette::popupBackground);
    setColour (juce::AlertWindow::textColourId, ThemePalette::textPrimary);
    setColour (juce::AlertWindow::outlineColourId, ThemePalette::popupOutline);

    // The icon is black; the drawable's colour replacement turns it into the text colour.
    comboArrow = Drawable::fromData (BinaryData::arrowdownicon_svg, static_cast<size_t> (BinaryData::arrowdownicon_svgSize));
    if (comboArrow != nullptr)
        comboArrow->setColour (ThemePalette::textSecondary);

    setColour (juce::PopupMenu::textColourId, ThemePalette::textSecondary);
    // JUCE makes a menu window opaque when this colour is opaque, so transparency here lets the
    // rounded corners and shadow show. The visible panel is filled with
    // ThemePalette::popupBackground in drawPopupMenuBackground.
    setColour (juce::PopupMenu::backgroundColourId, transparent);
    setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    setColour (juce::ComboBox::textColourId, ThemePalette::textPrimary);
    setColour (juce::ComboBox::focusedOutlineColourId, ThemePalette::textSecondary);
    setColour (juce::ListBox::backgroundColourId, transparent);
    setColour (juce::ListBox::outlineColourId, ThemePalette::separator);
    setColour (juce::ListBox::textColourId, ThemePalette::textPrimary);
}

// Defined here because unique_ptr needs the complete Drawable type to delete comboArrow, and the
// header only forward-declares it.
LookAndFeel::~LookAndFeel() = default;

juce::Font LookAndFeel::getFont (FontStyle style)
{
    struct Entry
    {
        bool bold;
        float height;
    };
    // Rows follow the FontStyle values, so heading (2) picks the semi-bold face at 21. A new style
    // needs a row at its own index and a higher upper limit in the clamp below, which turns an
    // out-of-range 7 into row 4.
    static constexpr Entry table[] = { { false, 15.0f }, { true, 15.0f }, { true, 21.0f }, { true, 26.0f }, { true, 38.0f } };

    const auto& entry = table[juce::jlimit (0, 4, static_cast<int> (style))];
    auto typeface = entry.bold ? getSemiBoldTypeface() : getBookTypeface();
    // Without the embedded face the default font stands in at the same height, and the bold flag
    // supplies the weight the semi-bold face would carry itself.
    if (typeface == nullptr)
        return juce::Font (entry.height, entry.bold ? juce::Font::bold : juce::Font::plain);
    return juce::Font (typeface).withHeight (entry.height);
}

void LookAndFeel::styleTextEditor (juce::TextEditor& editor)
{
    // The flags turn off both multiple lines and word wrap. Zero indents matter because JUCE
    // otherwise adds its own offset inside the border, shifting the text against a label styled by
    // styleLabel.
    editor.setMultiLine (false, false);
    editor.setIndents (0, 0);
    editor.setBorder (ThemePalette::textBorder);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setFont (getFont (body));
}

void LookAndFeel::styleLabel (juce::Label& label)
{
    label.setBorderSize (ThemePalette::textBorder);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (getFont (body));
}
//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Focus held by a child counts too. It raises saturation by 30 %, where an unfocused button
    // loses 10 %; a disabled button is drawn at half its alpha.
    auto colour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        colour = colour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    // A 100 x 30 button gives a 99 x 29 box at (0.5, 0.5), and a radius of half that height, 14.5,
    // rounds the ends fully. The clamp keeps an empty button from giving negative sizes.
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float) juce::jmax (0, button.getWidth() - 1),
                                         (float) juce::jmax (0, button.getHeight() - 1));
    g.setColour (colour);
    g.fillRoundedRectangle (bounds, bounds.getHeight() * 0.5f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return getFont (body).withHeight (14.0f);
}

//==============================================================================
juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return getFont (heading);
}

juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return getFont (body);
}

juce::Font LookAndFeel::getAlertWindowFont()
{
    return getFont (body);
}

bool LookAndFeel::isProgressBarOpaque (juce::ProgressBar&)
{
    return false;
}

//==============================================================================
namespace
{
bool isInAlertWindow (const juce::TextEditor& editor)
{
    // Looks at the direct parent only, which is where AlertWindow puts its own text editors; one
    // nested inside another component counts as an ordinary editor.
    return dynamic_cast<const juce::AlertWindow*> (editor.getParentComponent()) != nullptr;
}
} // namespace

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! isInAlertWindow (editor))
        return;

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);

    // In an alert window this bottom line is the field's only edge: with a height of 24 it fills
    // row 23. drawTextEditorOutline skips such fields.
    if (width > 0)
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.fillRect (0, height - 1, width, 1);
    }
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (isInAlertWindow (editor) || ! editor.isEnabled())
        return;

    // Focus in a child marks the field only while it can be edited, whereas focus on the editor
    // itself also marks a read-only one.
    const bool focused = editor.hasKeyboardFocus (false) || (editor.hasKeyboardFocus (true) && ! editor.isReadOnly());
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path panel;
    panel.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);

    // Only the corners show the shadow; it is blurred once per menu size, not per paint.
    if (popupShadow.isNull() || popupShadowSize != juce::Point<int> (width, height))
    {
        // The size is stored even when no image is made. An empty menu leaves popupShadow null, so
        // its next paint enters this block again, without any blurring.
        popupShadowSize = { width, height };
        popupShadow = {};
        if (width > 0 && height > 0)
        {
            popupShadow = juce::Image (juce::Image::ARGB, width, height, true);
            juce::Graphics shadowGraphics (popupShadow);
            juce::DropShadow (juce::Colour (0x1a000000), 10, { 0, 10 }).drawForPath (shadowGraphics, panel);
        }
    }
    if (popupShadow.isValid())
        g.drawImageAt (popupShadow, 0, 0);

    g.setColour (ThemePalette::popupBackground);
    g.fillPath (panel);

    g.setColour (ThemePalette::separator);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);
}

// A separator returns early; other rows are painted from back to front: highlight, submenu arrow,
// then text. The item's icon and own text colour are not used.
void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour*)
{
    const auto textColour = findColour (juce::PopupMenu::textColourId);
    const auto highlightedColour = findColour (juce::PopupMenu::highlightedTextColourId);
    const juce::uint8 faint = 0x1a;

    if (isSeparator)
    {
        const int hh = juce::jmax (0, area.getHeight());
        const int top = juce::jmin (hh, juce::roundToInt ((float) hh * 0.5f - 0.5f));
        g.setColour (textColour.withAlpha (faint));
        g.fillRect (area.getX() + 5, area.getY() + top, juce::jmax (0, area.getWidth() - 10), juce::jmin (hh - top, 1));
        return;
    }

    const int w2 = juce::jmax (0, area.getWidth() - 2);
    const int h2 = area.getHeight() - 2;
    // A 200 x 24 row gives w2 = 198 and h2 = 22, so the box is 194 x 18 with 3 px free on each
    // side. Raising to 4 before subtracting 4 makes tiny rows yield 0, not a negative size.
    const juce::Rectangle<float> fillBox ((float) area.getX() + 3.0f, (float) area.getY() + 3.0f,
                                          (float) (juce::jmax (w2, 4) - 4), (float) (juce::jmax (h2, 4) - 4));
    const bool hot = isActive && isHighlighted;

    const auto colour = popupdrawing::drawItemHighlight (g, fillBox, isTicked, hot, textColour, highlightedColour, faint);

    const int inset = juce::jmin (5, area.getWidth() / 10);
    // In a 200 px wide row inset is 5, so the box starts 14 px in and is 188 - 16 = 172 wide,
    // leaving 14 px on the right. Rows under 50 px use a tenth of their width as inset.
    juce::Rectangle<int> box (area.getX() + inset + 9, area.getY() + 9, juce::jmax (w2 - 2 * inset, 16) - 16,
                              juce::jmax (h2, 16) - 16);

    const auto font = getPopupMenuFont();
    g.setColour (colour);
    g.setFont (font);

    if (hasSubMenu)
        popupdrawing::drawSubMenuArrow (g, box, font);

    box.removeFromRight (juce::jmin (box.getWidth(), 3));
    popupdrawing::drawItemText (g, box, text, shortcutKeyText, font);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return getFont (body);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    idealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, 40, idealWidth, idealHeight);
}

void LookAndFeel::idealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                          int separatorWidth, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = separatorWidth;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // Text height is held to the row height divided by 1.3: a standard height of 13 allows 10, so
    // the 15-high body font shrinks before it is measured, while 22 allows about 16.9 and leaves
    // it alone.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // Without a standard height the row is 15 * 1.3 = 19.5, rounded to 20. A text 80.4 wide then
    // asks for 81 + 40 = 121, two row heights being added as side room.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

void LookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    juce::Desktop::getInstance().getAnimator().fadeIn (&window, 200);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    // Equal to the panel's corner radius in drawPopupMenuBackground, which keeps rows clear of the
    // rounded corners; change the two together.
    return 8;
}

//==============================================================================
juce::Rectangle<int> LookAndFeel::comboArrowArea (int boxWidth, int boxHeight) noexcept
{
    return popupdrawing::comboArrowSquare (boxWidth, boxHeight, 12, 8);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    // The focus colour comes from this look, not from the box, so one set on a single combo box
    // has no effect here. The passed size is ignored in favour of the box's own.
    g.setColour (box.hasKeyboardFocus (false) ? findColour (juce::ComboBox::focusedOutlineColourId)
                                              : ThemePalette::separator);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) box.getWidth() - 1.0f, (float) box.getHeight() - 1.0f, 4.0f, 1.0f);

    if (comboArrow != nullptr)
    {
        comboArrow->setColour (ThemePalette::textSecondary);
        comboArrow->drawWithin (g, comboArrowArea (box.getWidth(), box.getHeight()).toFloat(),
                                juce::RectanglePlacement::centred, 1.0f);
    }
}

juce::Label* LookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box that asks for the label takes ownership of it. Clicks fall through the label
    // to the box, which opens the menu.
    auto* label = new juce::Label();
    label->setInterceptsMouseClicks (false, false);
    return label;
}

//==============================================================================
int LookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 8;
}

void LookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) {}

int LookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    // JUCE adds this border around the content, so 0 makes the box exactly as large as what it
    // holds.
    return 0;
}

float LookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 0.0f;
}
} // namespace orv
