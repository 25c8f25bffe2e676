/*
 * Lays a macro drop zone over a thumb and lets the macro manager's messages decide whether it
 * takes the mouse. The constructor subscribes and the destructor unsubscribes, both through the
 * stored editor pointer, so the editor has to outlive this object. Between the two, handleMessage
 * switches interception on and off, and paint only draws the highlight.
 */
#include "ControlHandleDropTarget.h"

#include "ControlHandle.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/foundation/WidgetHost.h"

namespace
{
MacroManager* macroManagerOf (WidgetHost& editor)
{
    return &editor.getProcessor().getMacroManager();
}
} // namespace

ControlHandleDropTarget::ControlHandleDropTarget (ControlHandle& thumb, const juce::String& id, MacroBadge* badge)
    : MacroDropTarget (thumb.getEditor(), id), editorPointer (&thumb.getEditor())
{
    if (auto* macros = macroManagerOf (*editorPointer))
        macros->addListener (this, true);
    // Starts click-through, the state macroDragEnded also restores, so the thumb stays draggable
    // until a macro drag begins.
    setInterceptsMouseClicks (false, false);
    thumb.addAndMakeVisible (this);
    setBounds (6, 6, 23, 23);
    macroDot = badge;
}

ControlHandleDropTarget::~ControlHandleDropTarget()
{
    if (auto* macros = macroManagerOf (*editorPointer))
        macros->removeListener (this);
}

void ControlHandleDropTarget::handleMessage (const orv::Message& message)
{
    if (message.id == MessageId::macroDragStarted)
        setInterceptsMouseClicks (true, true);
    else if (message.id == MessageId::macroDragEnded)
        setInterceptsMouseClicks (false, false);
}

void ControlHandleDropTarget::paint (juce::Graphics& g)
{
    paintDropHighlight (g, getLocalBounds(), 5);
}
