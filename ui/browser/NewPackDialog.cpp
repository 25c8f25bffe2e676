/*
 * Builds the pack-name overlay, lays it out and decides what a click or Return does. Return and
 * Save both run submit, which either explains a refusal in the red line or passes the text to
 * onCreate; the dialog does not close itself afterwards, so that is left to whoever set the
 * callbacks. resized computes panelBounds, and paint and mouseDown read it, so the panel drawn and
 * the panel tested for clicks agree. The field and the message are reset each time the dialog is
 * shown.
 */
#include "NewPackDialog.h"

#include "SaveAsDialog.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/PresetNameRule.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/DialogField.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/PlaceholderTextEditor.h"

NewPackDialog::NewPackDialog (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    // Held by its concrete type at first, because setPlaceholder is needed before the pointer
    // moves into the plain juce::TextEditor member.
    auto field = std::make_unique<orv::PlaceholderTextEditor>();
    orv::LookAndFeel::styleTextEditor (*field);
    field->setPlaceholder ("Pack Name", ThemePalette::textSecondary);
    nameField = std::move (field);
    nameField->setInputRestrictions (32);
    nameField->setSelectAllWhenFocused (true);
    nameField->setText ({}, true);
    nameField->onReturnKey = [this] { submit(); };
    nameField->onTextChange = [this] { messageLine.setVisible (false); };
    addAndMakeVisible (*nameField);
    // Declared after nameField in the class, so it is destroyed before the field it was given.
    nameTyping = std::make_unique<DialogField> (*nameField);

    messageLine.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (14.0f));
    messageLine.setColour (juce::Label::textColourId, ThemePalette::alertRed);
    messageLine.setJustificationType (juce::Justification::centredLeft);
    messageLine.setBorderSize ({});
    messageLine.setInterceptsMouseClicks (false, false);
    // Added without being made visible: the line stays hidden until showMessage.
    addChildComponent (messageLine);

    saveButton = std::make_unique<orv::RoundedButton> (owner, "Save");
    saveButton->style = 0;
    saveButton->mainColour = ThemePalette::accent;
    saveButton->pill = true;
    saveButton->onClick = [this] { submit(); };
    addAndMakeVisible (*saveButton);

    cancelButton = std::make_unique<orv::RoundedButton> (owner, "Cancel");
    cancelButton->style = 1;
    cancelButton->mainColour = ThemePalette::outline;
    cancelButton->pill = true;
    cancelButton->onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (*cancelButton);
}

NewPackDialog::~NewPackDialog() = default;

void NewPackDialog::showMessage (const juce::String& text)
{
    messageLine.setText (text, juce::dontSendNotification);
    messageLine.setVisible (true);
}

void NewPackDialog::submit()
{
    const auto text = nameField->getText();
    if (text.isEmpty())
        showMessage (emptyNameMessage);
    else if (PresetNameRule::hasForbiddenCharacter (text))
        showMessage (invalidNameMessage);
    else if (onCreate)
        onCreate (text);
}

// The left and top edges count as inside, the right and bottom edges as outside. In an 882 px wide
// window the panel spans 300 to 582, so a click at x = 300 keeps the dialog open and one at x =
// 582 closes it.
void NewPackDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool inside = p.x >= panelBounds.getX() && p.y >= panelBounds.getY() && p.x < panelBounds.getRight()
                        && p.y < panelBounds.getBottom();
    if (! inside && onClose)
        onClose();
}

void NewPackDialog::visibilityChanged()
{
    if (! isVisible())
    {
        nameTyping->dialogHidden();
        return;
    }
    // Hidden directly, because after an empty-name refusal the field is already empty and clearing
    // it again is no change that would reach onTextChange.
    messageLine.setVisible (false);
    nameField->setText ({}, true);
    nameTyping->dialogShown();
}

void NewPackDialog::paint (juce::Graphics& g)
{
    SaveAsDialog::paintPanel (g, panelBounds, "New Pack");
}

void NewPackDialog::resized()
{
    // The panel sits 190 px above the vertical centre. At a height of 900 its top is 178.5 and the
    // inner area, rounded outwards, runs from 201 to 319, which is 118 px.
    panelBounds = { ((float) getWidth() - 282.0f) * 0.5f, ((float) getHeight() - 163.0f) * 0.5f - 190.0f, 282.0f, 163.0f };
    const auto inner = panelBounds.reduced (23.0f);
    const auto left = (int) std::floor (inner.getX());
    const auto top = (int) std::floor (inner.getY());
    const auto right = (int) std::ceil (inner.getRight());
    const auto bottom = (int) std::ceil (inner.getBottom());
    const auto width = right - left;
    auto remaining = bottom - top;
    auto y = top;
    // Hands out at most what is left of the height and moves y down by that much, so in a cramped
    // panel the later parts shrink to zero instead of running past the bottom.
    auto take = [&] (int amount)
    {
        const auto taken = juce::jmin (remaining, amount);
        remaining -= taken;
        y += taken;
        return taken;
    };

    take ((int) orv::LookAndFeel::getFont (orv::LookAndFeel::heading).getHeight());
    take (22);
    // Copied first because take (32) changes y within the same call, and the order in which
    // arguments are evaluated is unspecified.
    const auto fieldY = y;
    nameField->setBounds (left, fieldY, width, take (32));
    // The message sits in the 16 px gap between the field and the buttons.
    const auto gapY = y;
    take (16);
    messageLine.setBounds (left, gapY, width, 16);
    const auto b = juce::jmin (remaining, 29);
    saveButton->setBounds (left, y, juce::jmin (width, 68), b);
    // Cancel starts 76 px in (68 for Save plus a gap of 8) and gets what remains, up to 68: a
    // width of 236 gives 68, a width of 100 gives 24.
    cancelButton->setBounds (left + 68 + 8, y, juce::jmin (juce::jmax (width - 76, 0), 68), b);
}
