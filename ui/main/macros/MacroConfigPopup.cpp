/*
 * Builds and closes the card that edits one macro assignment. The constructor records which
 * mapping it was opened for, creates the editing content and joins the macro and preset managers
 * as a listener. It can then close in three ways: the content's clear callback, close() from the
 * exit button or an outside click, or handleMessage() when a new lookup no longer gives the
 * recorded mapping. On each of them the hide comes first and onClose after it.
 */
#include "MacroConfigPopup.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PresetManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
RumblixAudioProcessor* processorOf (RumblixAudioProcessorEditor& editor)
{
    return dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
}
} // namespace

MacroConfigPopup::MacroConfigPopup (RumblixAudioProcessorEditor& ed, const juce::String& parameter,
                                    const juce::String& macro, std::function<void()> closeCallback)
    : PopupComponentBetter (nullptr),
      editor (ed),
      parameterID (parameter),
      macroID (macro),
      closer (*this, ed),
      exitButton (ed, macro == "macroA" ? "A" : "B"),
      onClose (std::move (closeCallback))
{
    exitButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    hideOnMouseExit = false;

    // Taken before the listeners are added, so that the first message already has an address to
    // compare with. A later lookup that gives null or another address means the popup's assignment
    // has gone.
    boundMapping = MacroRangeControlPopup::findMapping (editor, macroID, parameterID);

    // "Clear" closes at once; the assignment is gone, so the drop marks go too.
    content = std::make_unique<MacroRangeControlPopup> (editor, macroID, parameterID,
                                                        [this]
                                                        {
                                                            // Only hides: the content was handed this callback
                                                            // and may still be running it, so it must not be
                                                            // destroyed here. handleMessage() drops it later.
                                                            hide (false, false);
                                                            if (onClose)
                                                                onClose();
                                                        });
    addAndMakeVisible (*content);

    exitButton.onClick = [this] { close(); };
    closer.onOutsideClick = [this] { close(); };
    addAndMakeVisible (exitButton);

    if (auto* processor = processorOf (editor))
    {
        processor->getMacroManager().addListener (this, true);
        processor->getPresetManager().addListener (this, true);
    }

    setSize (popupWidth, popupHeight);
    setAlwaysOnTop (true);
}

MacroConfigPopup::~MacroConfigPopup()
{
    // Undoes both registrations under the same test as the constructor, or the managers would go
    // on calling a destroyed popup.
    if (auto* processor = processorOf (editor))
    {
        processor->getMacroManager().removeListener (this);
        processor->getPresetManager().removeListener (this);
    }
}

void MacroConfigPopup::close()
{
    // The closer listens from construction to destruction, not just while the card is visible.
    // Without this test a click elsewhere would run onClose again for a popup that is already
    // closed.
    if (! isPopupShowing())
        return;

    hide (true, false);
    if (onClose)
        onClose();
}

void MacroConfigPopup::handleMessage (const orv::Message& message)
{
    if (message.id != MessageId::macroMappingsChanged && message.id != MessageId::presetApplied)
        return;

    // A change to some other assignment gives the same address and leaves the popup open. Once the
    // content has been dropped, later messages end here too.
    if (content == nullptr
        || MacroRangeControlPopup::findMapping (editor, macroID, parameterID) == boundMapping)
        return;

    // After "Clear" the popup is already hidden, so hiding and onClose are skipped and only the
    // content remains to be dropped.
    if (isPopupShowing())
    {
        hide (false, false);
        if (onClose)
            onClose();
    }
    content.reset();
}

void MacroConfigPopup::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    juce::Path body;
    // At 260 x 80 the body is 240 x 50 at (10, 15). The margins left around it give room to the
    // shadow, which spreads 10 pixels and is shifted down by 5.
    body.addRoundedRectangle (10.0f, 15.0f, (float) juce::jmax (0, w - 20), (float) juce::jmax (0, h - 30), 8.0f);
    juce::DropShadow (juce::Colour (0x80000000), 10, { 0, 5 }).drawForPath (g, body);
    g.setColour (ThemePalette::windowBackground);
    g.fillPath (body);

    g.setColour (ThemePalette::popupOutline);
    // The half-pixel inset puts the 1 pixel line on whole pixels just inside the body's edge, so
    // it stays sharp.
    g.drawRoundedRectangle (10.5f, 15.5f, (float) (w - 21), (float) (h - 31), 8.0f, 1.0f);
}

void MacroConfigPopup::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (content != nullptr)
        content->setBounds (18, 23, juce::jmax (0, w - 36), juce::jmax (0, h - 46));
    exitButton.setSize (28, 28);
    // The button reaches from -2 to 26 across and from 3 to 31 down, but its disc is inset by 4
    // pixels and so lies wholly inside the popup, over the body's corner at (10, 15).
    exitButton.setCentrePosition (12, 17);
}
