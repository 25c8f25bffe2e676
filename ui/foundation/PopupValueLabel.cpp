/*
 * Ties one parameter to an editable label that fills the popup's content area. The attachment
 * carries values between the two, and the label's mouse and editor events decide when the popup
 * shows and hides. Without a parameter there is no attachment, and the text methods do nothing.
 */
#include "PopupValueLabel.h"

#include "LookAndFeel.h"
#include "shared/identifiers/ThemePalette.h"

PopupValueLabel::PopupValueLabel (juce::RangedAudioParameter* p, juce::Component* parent)
    : PopupComponent (parent), parameter (p)
{
    jassert (parameter != nullptr);

    if (parameter != nullptr)
        attachment = std::make_unique<orv::LabelParameterAttachment> (*parameter, valueLabel, false, nullptr);

    setAlwaysOnTop (true);
    allowedSides = above | below | left | right;

    valueLabel.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, ThemePalette::textPrimary);
    valueLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    valueLabel.setEditable (parameter != nullptr, false, false);

    // The label covers the content, so the pointer enters the label rather than the popup;
    // listening to it lets mouseEnter and mouseExit see that too.
    valueLabel.addMouseListener (this, false);
    valueLabel.addListener (this);
    addAndMakeVisible (valueLabel);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PopupValueLabel::~PopupValueLabel()
{
    valueLabel.removeListener (this);
    valueLabel.removeMouseListener (this);
    attachment.reset();
}

void PopupValueLabel::getContentSize (int& width, int& height)
{
    width = 54;
    height = 25;
}

void PopupValueLabel::resized()
{
    valueLabel.setBounds (contentArea);
}

void PopupValueLabel::startHiding()
{
    // Cleared before the delay runs out, because show ignores a popup that counts as showing and a
    // returning pointer must be able to keep it.
    showing = false;
    startTimer (juce::jmax (1, hideDelayMs));
}

void PopupValueLabel::mouseEnter (const juce::MouseEvent&)
{
    show();
}

void PopupValueLabel::mouseExit (const juce::MouseEvent&)
{
    if (! isEditingValue())
        startHiding();
}

void PopupValueLabel::editorHidden (juce::Label*, juce::TextEditor&)
{
    if (! isMouseOverOrDragging (false))
        startHiding();
}

void PopupValueLabel::setTextFunction (std::function<juce::String (float)> valueToText)
{
    // An empty function is ignored, so the formatter in use stays.
    if (attachment != nullptr && valueToText != nullptr)
        attachment->valueToText = std::move (valueToText);
}

void PopupValueLabel::refreshText()
{
    // getValue is normalised to 0..1 while the formatter expects the real value, hence the
    // conversion. Without a notification, the label's listeners do not take the refresh for an
    // edit.
    if (attachment != nullptr && parameter != nullptr)
        valueLabel.setText (attachment->getTextForValue (parameter->convertFrom0to1 (parameter->getValue())),
                            juce::dontSendNotification);
}
