#include "MacroBadge.h"

#include "engine/processor/Message.h"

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
        case 28:
            if (controlShowing)
            {
                if (relayout)
                    relayout();
                updateLabel();
                showIf (isAssigned && labelText == message.values[0].toString());
            }
            break;
        case 32:
            if (controlShowing)
            {
                updateLabel();
                showIf (isAssigned);
            }
            break;
        case 30:
            updateLabel();
            break;
        case 29:
        case 33:
            hide (true, true);
            break;
        default:
            break;
    }
}
