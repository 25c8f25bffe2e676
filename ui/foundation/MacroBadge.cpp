/*
 * Decides when a badge shows and hides: showIf lets it appear only with a target parent set, and
 * followMacroMessage turns each macro message it knows into a label refresh, a showing or a fade.
 */
#include "MacroBadge.h"

#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"

MacroBadge::MacroBadge (const juce::String& id) : PopupComponentBetter (nullptr), parameterID (id)
{
}

MacroBadge::~MacroBadge() = default;

void MacroBadge::showIf (bool condition)
{
    if (condition && getTargetParent() != nullptr)
        show (true);
    else
        hide (false, false);
}

void MacroBadge::followMacroMessage (const orv::Message& message, bool controlShowing,
                                     const std::function<void()>& relayout)
{
    switch (message.id)
    {
        case MessageId::macroHoverStarted:
            if (controlShowing)
            {
                // Runs before the badge is shown, so that it appears at its new place.
                if (relayout)
                    relayout();
                // Must precede the test below, which reads the isAssigned and labelText refreshed
                // here.
                updateLabel();
                showIf (isAssigned && labelText == message.values[0].toString());
            }
            break;
        case MessageId::macroDragStarted:
            if (controlShowing)
            {
                updateLabel();
                showIf (isAssigned);
            }
            break;
        case MessageId::macroMappingsChanged:
            updateLabel();
            break;
        case MessageId::macroHoverEnded:
        case MessageId::macroDragEnded:
            hide (true, true);
            break;
        default:
            break;
    }
}
