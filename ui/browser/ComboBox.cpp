/*
 * Wraps a juce::ComboBox in a component that draws a caption above it and shows a help text on
 * hover. Both constructors end in initialise(), which dresses the inner box and listens to its
 * mouse events, so mouseEnter() and mouseExit() serve the box and the caption area alike. The
 * caption decides both the layout in resized() and the drawing in paint(), so set it before the
 * component gets its bounds.
 */
#include "ComboBox.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/MainWindow.h"

namespace orv
{
ComboBox::ComboBox (RumblixAudioProcessorEditor* ed)
    : ComboBox (ed, std::make_unique<juce::ComboBox>())
{
}

ComboBox::ComboBox (RumblixAudioProcessorEditor* ed, std::unique_ptr<juce::ComboBox> box)
    : comboBox (box != nullptr ? std::move (box) : std::make_unique<juce::ComboBox>()), editor (ed)
{
    initialise();
}

ComboBox::~ComboBox()
{
    // `look` is declared after `comboBox` and so is destroyed first; the box must let go of it
    // here.
    comboBox->setLookAndFeel (nullptr);
    comboBox->removeMouseListener (this);
}

void ComboBox::initialise()
{
    captionFont = juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);

    look.setColour (juce::ComboBox::focusedOutlineColourId, ThemePalette::accent);
    look.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    look.setColour (juce::ComboBox::textColourId, ThemePalette::textSecondary);

    comboBox->setLookAndFeel (&look);
    comboBox->addMouseListener (this, false);
    comboBox->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (*comboBox);
}

void ComboBox::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    if (caption.isEmpty())
    {
        comboBox->setBounds (0, 0, w, h);
        return;
    }
    // With the 15 px font and a gap of 7 the caption takes 22 px, so a height of 54 leaves 32 for
    // the box; a height of 22 or less leaves it none.
    const auto c = std::min (h, captionGap + juce::roundToInt (captionFont.getHeight()));
    comboBox->setBounds (0, c, w, h - c);
}

void ComboBox::paint (juce::Graphics& g)
{
    if (caption.isEmpty())
        return;

    g.setFont (captionFont);
    g.setColour (comboHovered ? ThemePalette::textPrimary : ThemePalette::textSecondary);
    const auto textHeight = std::min (getHeight(), juce::roundToInt (captionFont.getHeight()));
    g.drawText (caption, 0, 0, getWidth(), textHeight, juce::Justification::topLeft, false);
}

void ComboBox::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == comboBox.get())
        comboHovered = true;
    // The view need not end in a zero byte, hence the explicit length; whoever sets it must keep
    // the characters alive.
    if (! helpText.empty() && editor != nullptr)
        editor->getMainWindow().showHelpTip (juce::String::fromUTF8 (helpText.data(), static_cast<int> (helpText.size())));
    repaint();
}

void ComboBox::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == comboBox.get())
        comboHovered = false;
    // Hiding the tip belongs to the main window's help strip, which fades it itself.
    repaint();
}
} // namespace orv
