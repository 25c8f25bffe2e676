#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/foundation/MacroDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ControlHandle;
class MacroBadge;

/** The small macro drop zone on a slider thumb: 23 x 23 pixels at (6, 6) inside the
    34 x 34 thumb. It lets clicks through to the thumb except while a macro is being
    dragged (messages 32 and 33 of the macro manager), so a macro can be dropped on one
    thumb's parameter. The owner keeps it (one per thumb) and deletes it before the
    thumb.

    Message thread only.
*/
class ControlHandleDropTarget : public juce::Component, public MacroDropTarget, public orv::MessageListener
{
public:
    ControlHandleDropTarget (ControlHandle& thumb, const juce::String& parameterID, MacroBadge* badge);
    ~ControlHandleDropTarget() override;

    void handleMessage (const orv::Message& message) override;
    void paint (juce::Graphics& g) override;

private:
    WidgetHost* editorPointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlHandleDropTarget)
};
