/*
 * Turns a button into the source of a macro drag. A press sizes the dot, starts a JUCE drag that
 * carries the macro id and posts a start message; release or exit hides the dot and posts the end.
 * Separately, the macro manager's mapping message makes the handle enable or disable itself
 * according to the mapping limit.
 */
#include "DraggableMacroHandle.h"

#include "BinaryData.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/MacroLimitNote.h"

// The last character of the id becomes the dot's letter.
DraggableMacroHandle::DraggableMacroHandle (RumblixAudioProcessorEditor& owner, const juce::String& id)
    : orv::RoundedButton (owner, {}), dot (owner, id.getLastCharacters (1)), macroId (id)
{
    dot.setAlwaysOnTop (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    addChildComponent (dot);
    editor.getProcessor().getMacroManager().addListener (this, true);
}

DraggableMacroHandle::~DraggableMacroHandle()
{
    editor.getProcessor().getMacroManager().removeListener (this);
}

void DraggableMacroHandle::post (int messageId)
{
    editor.getProcessor().getMacroManager().sendMessage (new orv::Message (messageId), orv::MessageBroadcaster::posted);
}

void DraggableMacroHandle::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
    {
        // A full macro starts no drag: its note says why.
        MacroLimitNote::showIfFull (editor, macroId);
        return;
    }

    orv::RoundedButton::mouseDown (e);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    dragContainer = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Returning here leaves the dot hidden and posts no start, yet mouseUp and mouseExit still
    // post an end. Receivers must therefore accept an end without a start, or two in a row.
    if (dragContainer == nullptr || dragContainer->isDragAndDropActive())
        return;

    // The largest centred square keeps the dot round: a 30 by 20 button gives side 20 at x 5. The
    // bounds must be set before startDragging, which takes the drag image from the dot.
    const int side = juce::jmin (getWidth(), getHeight());
    dot.setBounds (getLocalBounds().withSizeKeepingCentre (side, side));
    dot.setVisible (true);
    dragContainer->startDragging (macroId, &dot, juce::ScaledImage(), false, nullptr, nullptr);
    post (MessageId::macroDragStarted);
}

void DraggableMacroHandle::mouseUp (const juce::MouseEvent& e)
{
    orv::RoundedButton::mouseUp (e);
    // The count is read again because mouseDown set the dragging cursor and the macro may have
    // filled up since.
    const bool full = editor.getProcessor().getMacroManager().getNumMappings (macroId) >= MacroAudioParameter::maxMappings;
    setMouseCursor (full ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    dot.setVisible (false);
    post (MessageId::macroDragEnded);
}

void DraggableMacroHandle::mouseExit (const juce::MouseEvent& e)
{
    // Fades the hover out and hides the help tip.
    orv::RoundedButton::mouseExit (e);
    setState (juce::Button::buttonNormal);
    dot.setVisible (false);
    post (MessageId::macroDragEnded);
}

void DraggableMacroHandle::handleMessage (const orv::Message& message)
{
    if (message.id == MessageId::macroMappingsChanged)
        updateForMappings();
}

void DraggableMacroHandle::updateForMappings()
{
    // Runs for a mapping change of whichever macro, so the state is derived afresh from this
    // macro's own count. Setting both outcomes lets a handle recover once a mapping is removed.
    const bool full = editor.getProcessor().getMacroManager().getNumMappings (macroId) >= MacroAudioParameter::maxMappings;
    setEnabled (! full);
    setMouseCursor (full ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    setAlpha (full ? 0.3f : 1.0f);
    helpText = full ? MacroLimitNote::forMacro (macroId) : assignHelp;
}
