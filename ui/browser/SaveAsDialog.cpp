/*
 * Collects a preset name and a pack, checks both, and leaves the writing to the preset manager.
 * The Save button and Return in the name field lead to the same method, savePreset. It first calls
 * the manager without permission to replace; if that fails and the target file exists, the file is
 * remembered in replaceConfirmedFor, and only a later save to that same file may replace it.
 * Editing the name, changing the pack or showing the dialog again clears that memory. The layout
 * depends on whether the name error is visible, so code that shows or hides an error calls
 * resized() afterwards.
 */
#include "SaveAsDialog.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PresetFileNames.h"
#include "library/PresetManager.h"
#include "library/PresetPack.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/PresetNameRule.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/DialogField.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/PlaceholderTextEditor.h"

namespace
{
constexpr float panelWidth = 282.0f;
constexpr float panelHeight = 211.0f;
// A pack with exactly this name is preselected when the combo is filled. Without one nothing is
// selected, and a save stops at the pack error.
const juce::String defaultPackName { "My Subs" };

// Requires an editor whose processor is a RumblixAudioProcessor.
PresetManager& presetsOf (RumblixAudioProcessorEditor& editor)
{
    return dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor())->getPresetManager();
}

// Turns a text editor into a wrapping, read-only label. Clicks pass through it, because the name
// error's box reaches over the top of the name field.
void styleErrorBox (juce::TextEditor& box)
{
    box.setMultiLine (true, true);
    box.setReadOnly (true);
    box.setInterceptsMouseClicks (false, false);
    box.setJustification (juce::Justification::centredLeft);
    box.setColour (juce::TextEditor::textColourId, ThemePalette::alertRed);
    box.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    box.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    box.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    // Without border and indents the text lines up with the field's left edge and has the width
    // that wrappedTextHeight measures with.
    box.setBorder ({});
    box.setIndents (0, 0);
    box.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
}

// The height of the box's text wrapped at the width, in whole lines.
int wrappedTextHeight (const juce::TextEditor& box, int width)
{
    juce::AttributedString text;
    text.append (box.getText(), box.getFont());
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (text, (float) width);
    // Empty text still counts as one line. At the 15 px error font, two wrapped lines give 2 * 15
    // = 30.
    return (int) std::ceil (box.getFont().getHeight()) * juce::jmax (1, layout.getNumLines());
}
} // namespace

SaveAsDialog::SaveAsDialog (RumblixAudioProcessorEditor& owner) : editor (&owner)
{
    auto field = std::make_unique<orv::PlaceholderTextEditor>();
    orv::LookAndFeel::styleTextEditor (*field);
    field->setPlaceholder ("Preset Name", ThemePalette::textSecondary);
    nameEditor = std::move (field);
    nameEditor->setInputRestrictions (32);
    nameEditor->setText (PresetManager::getPresetName (presetsOf (owner).getCurrentPreset().get()), true);
    nameEditor->onReturnKey = [this] { savePreset(); };
    // A confirmation holds for one file only, so a changed name has to be confirmed anew.
    nameEditor->onTextChange = [this] { replaceConfirmedFor = juce::File(); };
    addAndMakeVisible (*nameEditor);
    // Declared after nameEditor in the class, so it is destroyed before the field it was given.
    nameTyping = std::make_unique<DialogField> (*nameEditor);

    styleErrorBox (nameError);
    styleErrorBox (packError);
    // Added hidden; showError makes them visible.
    addChildComponent (nameError);
    addChildComponent (packError);

    packCombo = std::make_unique<juce::ComboBox> ("bank combo");
    packCombo->setJustificationType (juce::Justification::centredLeft);
    packCombo->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    packCombo->setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    packCombo->setLookAndFeel (&comboLookAndFeel);
    packCombo->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    packCombo->onChange = [this] { replaceConfirmedFor = juce::File(); };
    addAndMakeVisible (*packCombo);

    saveButton = std::make_unique<orv::RoundedButton> (owner, "Save");
    saveButton->style = 0;
    saveButton->mainColour = ThemePalette::accent;
    saveButton->pill = true;
    saveButton->contentInsetX = saveButton->contentInsetY = 0.0f;
    saveButton->onClick = [this] { savePreset(); };
    addAndMakeVisible (*saveButton);

    cancelButton = std::make_unique<orv::RoundedButton> (owner, "Cancel");
    cancelButton->style = 1;
    cancelButton->mainColour = ThemePalette::outline;
    cancelButton->pill = true;
    cancelButton->contentInsetX = cancelButton->contentInsetY = 0.0f;
    // The dialog only asks to be closed; a listener of this broadcaster has to hide it.
    cancelButton->onClick = [this] { sendActionMessage ("hide saveas dialog"); };
    addAndMakeVisible (*cancelButton);

    populatePackComboBox();
}

SaveAsDialog::~SaveAsDialog()
{
    packCombo->setLookAndFeel (nullptr);
}

// Refills the combo from the manager's current packs. The constructor and each showing of the
// dialog call it, so packs added in between appear.
void SaveAsDialog::populatePackComboBox()
{
    packCombo->clear (juce::sendNotificationAsync);
    // This copy keeps the listed packs alive and in the order of the item ids, even if the
    // manager's own list changes while the dialog is open.
    comboPacks = presetsOf (*editor).allPacks;
    // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected". If several packs have
    // the default name, the last one ends up selected.
    int id = 1;
    for (const auto& pack : comboPacks)
    {
        packCombo->addItem (pack->name, id);
        if (pack->name == defaultPackName)
            packCombo->setSelectedId (id, juce::sendNotificationAsync);
        ++id;
    }
}

std::shared_ptr<PresetPack> SaveAsDialog::getSelectedPack() const
{
    const auto id = packCombo->getSelectedId();
    // Id 3 gives index 2; id 0, no selection, gives null.
    if (id < 1 || id > (int) comboPacks.size())
        return {};
    return comboPacks[(size_t) id - 1];
}

void SaveAsDialog::showError (juce::TextEditor& box, const juce::String& text)
{
    box.setText (text, false);
    // Must come before resized(), which makes room for the name error only if it is visible.
    box.setVisible (true);
    resized();
}

// Validates, saves and asks to close. Every failure returns early with a message and leaves the
// dialog open.
void SaveAsDialog::savePreset()
{
    nameError.setVisible (false);
    packError.setVisible (false);
    resized();

    const auto name = nameEditor->getText();
    // A bad name does not return at once, so that a missing pack is reported in the same attempt.
    bool nameOk = true;
    if (name.isEmpty())
    {
        showError (nameError, emptyNameMessage);
        nameOk = false;
    }
    else if (PresetNameRule::hasForbiddenCharacter (name))
    {
        showError (nameError, invalidNameMessage);
        nameOk = false;
    }

    const auto pack = getSelectedPack();
    if (packCombo->getText().isEmpty() || pack == nullptr)
    {
        showError (packError, noPackMessage);
        return;
    }
    if (! nameOk)
        return;

    auto& manager = presetsOf (*editor);
    const auto fileName = PresetFileNames::toPresetFileName (name);
    // Even a name that passed the checks above may leave nothing usable as a file name.
    if (fileName.isEmpty())
    {
        showError (nameError, invalidNameMessage);
        return;
    }

    // The whole path is compared, so confirming a name in one pack does not permit replacing the
    // same name in another.
    const auto target = pack->folder.getChildFile (fileName);
    const bool replace = target == replaceConfirmedFor;
    const auto result = manager.savePresetInPack (name, *pack, replace);
    if (result.failed())
    {
        // Only a save without permission to replace is read as a name clash. If a confirmed
        // replace fails, the manager's message is shown instead of asking again.
        if (! replace && target.existsAsFile())
        {
            // Another preset of this pack has the name: a second Save replaces it.
            replaceConfirmedFor = target;
            showError (nameError, "A preset named \"" + name + "\" exists in this pack. Save again to replace it.");
        }
        else
        {
            showError (nameError, "The preset could not be saved. " + result.getErrorMessage());
        }
        return;
    }

    replaceConfirmedFor = juce::File();
    // Tell every listener that the current preset is this one now; a load that runs
    // meanwhile ends by itself.
    if (! manager.isLoading())
        manager.endPresetLoad();
    sendActionMessage ("hide saveas dialog");
}

// Clicks on the field, combo and buttons go to those children, so this sees the dimmed area, which
// closes the dialog, and the bare panel, which does nothing.
void SaveAsDialog::mouseDown (const juce::MouseEvent& e)
{
    if (! panelBounds.contains (e.position))
        sendActionMessage ("hide saveas dialog");
}

// Showing the dialog starts it afresh: no errors, no confirmation, the current preset's name and a
// new pack list.
void SaveAsDialog::visibilityChanged()
{
    if (! isVisible())
    {
        nameTyping->dialogHidden();
        return;
    }
    nameError.setVisible (false);
    packError.setVisible (false);
    resized();
    replaceConfirmedFor = juce::File();
    nameEditor->setText (PresetManager::getPresetName (presetsOf (*editor).getCurrentPreset().get()), true);
    nameTyping->dialogShown();
    populatePackComboBox();
}

void SaveAsDialog::paint (juce::Graphics& g)
{
    paintPanel (g, panelBounds, "Save Preset");
}

void SaveAsDialog::paintPanel (juce::Graphics& g, juce::Rectangle<float> panelBounds, const juce::String& title)
{
    g.fillAll (ThemePalette::dialogDim);
    g.setColour (ThemePalette::popupBackground);
    g.fillRoundedRectangle (panelBounds, 8.0f);
    g.setColour (ThemePalette::popupOutline);
    // Half a pixel inwards, the 1 px line lies wholly inside the panel's edge.
    g.drawRoundedRectangle (panelBounds.reduced (0.5f), 8.0f, 1.0f);

    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::heading);
    g.setFont (font);
    g.setColour (ThemePalette::textPrimary);
    g.drawText (title,
                juce::Rectangle<float> (panelBounds.getX() + 23.0f, panelBounds.getY() + 23.0f, panelBounds.getWidth() - 46.0f,
                                        juce::jmin (font.getHeight(), panelBounds.getHeight() - 46.0f)),
                juce::Justification::centredLeft, true);
}

// Lays the controls out from the top with 23 px margins, and the buttons from the bottom. The
// panel is centred, then raised by 190: in a 1120 x 800 window it starts at (419, 104.5), and the
// content is 678 - 442 = 236 wide.
void SaveAsDialog::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    panelBounds = { (w - panelWidth) / 2.0f, (h - panelHeight) / 2.0f - 190.0f, panelWidth, panelHeight };

    const auto left = (int) std::floor (panelBounds.getX() + 23.0f);
    const auto top = (int) std::floor (panelBounds.getY() + 23.0f);
    const auto right = (int) std::ceil (panelBounds.getX() + 259.0f);
    const auto width = right - left;
    const auto titleHeight = (int) orv::LookAndFeel::getFont (orv::LookAndFeel::heading).getHeight();

    // The gap under the heading holds one line of the name error; a longer message
    // moves everything from the name field down (the panel grows) instead of running
    // into the heading and the field.
    const auto errorHeight = nameError.isVisible() ? wrappedTextHeight (nameError, width) : 0;
    const auto lineHeight = (int) std::ceil (nameError.getFont().getHeight());
    // A long error replaces the usual 22 px gap with its own height plus 8. Two lines of 15 give
    // 30 + 8 - 22 = 16, so the panel grows from 211 to 227 and the gap to 38.
    const auto shift = errorHeight > lineHeight ? errorHeight + 8 - 22 : 0;
    panelBounds.setHeight (panelHeight + (float) shift);

    const auto bottom = (int) std::ceil (panelBounds.getY() + 188.0f) + shift;
    auto remaining = bottom - top;
    auto y = top;
    // Hands out at most what is left and keeps y + remaining equal to bottom, so rows shrink
    // rather than pass the lower margin.
    auto take = [&] (int amount)
    {
        const auto taken = juce::jmin (remaining, amount);
        remaining -= taken;
        y += taken;
        return taken;
    };

    take (titleHeight);
    take (22 + shift);
    // Stored first because take() changes y and C++ does not fix the order in which arguments are
    // evaluated.
    const auto nameY = y;
    nameEditor->setBounds (left, nameY, width, take (32));
    // The tall box has 2 px free above and below it in the widened gap. The one-line box is as
    // high as the field and 30 px above it, which centres its text 14 px above the field.
    if (shift > 0)
        nameError.setBounds (left, top + titleHeight + 2, width, errorHeight + 4);
    else
        nameError.setBounds (nameEditor->getBounds().translated (0, -30));
    take (16);
    const auto comboY = y;
    packCombo->setBounds (left, comboY, width, take (32));
    // Centres the text 8 px above the combo, the middle of the 16 px gap. This gap does not grow,
    // so the message has to fit one line.
    packError.setBounds (packCombo->getBounds().translated (0, -24));
    take (16);
    const auto b = juce::jmin (remaining, 29);
    const auto buttonY = bottom - b;
    // Save takes its width first, then the gap, then Cancel. At 236 wide, Cancel starts 68 + 8 =
    // 76 px from the left.
    const auto s = juce::jmin (width, 68);
    saveButton->setBounds (left, buttonY, s, b);
    const auto gap = juce::jmin (width - s, 8);
    cancelButton->setBounds (left + s + gap, buttonY, juce::jmin (width - s - gap, 68), b);
}
