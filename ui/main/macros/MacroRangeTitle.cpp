/*
 * Shows a macro's name for editing in place and draws the lettered disc that the assignment rows
 * share. A committed edit goes straight to the macro manager under the macro's ID. Closing the
 * text editor also lets the surrounding dialog run a list rebuild it had put off, and this happens
 * asynchronously because the rebuild can delete this very row.
 */
#include "MacroRangeTitle.h"

#include "MacroEditDialog.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/MainWindow.h"

MacroRangeTitle::MacroRangeTitle (const juce::String& id, MacroAudioParameter* macroParameter,
                                  RumblixAudioProcessorEditor& owner)
    : editor (owner), macro (macroParameter), macroID (id)
{
    titleLabel = std::make_unique<juce::Label> ("MacroTitle");
    auto& label = *titleLabel;
    label.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    label.setColour (juce::Label::textColourId, ThemePalette::textPrimary);
    // The text is set before onTextChange is assigned and without notifying, so filling in the
    // name does not store it again.
    label.setText (macro != nullptr ? macro->getMacroLabel() : juce::String(), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({ 0, 0, 0, 0 });
    // A single click opens the editor, and the last false means that losing focus keeps the typed
    // text.
    label.setEditable (true, false, false);
    label.onTextChange = [this] { editor.getProcessor().getMacroManager().setMacroLabel (macroID, titleLabel->getText()); };
    // A list rebuild that arrived while the name was being typed waits for the editor
    // to close; run it once the label is done with its own event.
    label.onEditorHide = [this]
    {
        if (auto* dialog = findParentComponentOfClass<MacroEditDialog>())
        {
            // Captures the dialog, not this row, and checks it when the message arrives, since the
            // dialog may have closed by then.
            juce::Component::SafePointer<MacroEditDialog> safe (dialog);
            juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->runDeferredRefresh(); });
        }
    };
    addAndMakeVisible (label);
}

MacroRangeTitle::~MacroRangeTitle() = default;

void MacroRangeTitle::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The height is capped at 21, so in a taller row the disc stays at y = 2 beside the label and
    // is not centred in the row.
    const juce::Rectangle<int> circle (-((16 - juce::jmin (w, 16)) / 2), (juce::jmin (h, 21) - 16) / 2, 16, 16);
    paintLetterDisc (g, editor, macroID, circle);
}

void MacroRangeTitle::paintLetterDisc (juce::Graphics& g, RumblixAudioProcessorEditor& editor, const juce::String& macroID,
                                       juce::Rectangle<int> circle)
{
    auto& window = editor.getMainWindow();
    const auto blob = window.macroPanel != nullptr ? window.macroPanel->getBlobConfig() : juce::ValueTree();
    g.setColour (getBlobForegroundColour (blob));
    g.fillEllipse (circle.toFloat());

    // An ID other than the two known ones gives a disc without a letter.
    const juce::String letter = macroID == "macroA" ? "A" : macroID == "macroB" ? "B" : "";
    g.setColour (juce::Colour (0xff26292d));
    g.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
    g.drawText (letter, circle, juce::Justification::centred, true);
}

void MacroRangeTitle::resized()
{
    const int w = getWidth(), h = getHeight();
    // The gap shrinks before the label's width goes below 0: at 377 the label is 353 wide, at 20
    // the gap is 4 and the label 0.
    const int m = juce::jmin (w - 16, 8);
    titleLabel->setBounds (16 + m, 0, w - 16 - m, juce::jmin (h, 21));
}
