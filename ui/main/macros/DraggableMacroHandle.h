#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/foundation/RoundedButton.h"
#include "ui/main/macros/DraggableMacroDot.h"

#include <string_view>

class RumblixAudioProcessorEditor;

/** The four-way-arrow handle at the left of a top-bar macro knob. Pressing it starts a
    drag-and-drop on the nearest DragAndDropContainer parent (the main window) whose
    description is the macro's ID ("macroA" or "macroB"), with the macro's dot as the
    drag image; the drop targets of the parameter controls take it. It posts message 32
    to the macro manager when the drag starts and 33 on release or when the pointer
    leaves it. A macro at its mapping limit dims and disables the handle, whose help
    text and press then say that the macro is full.

    Message thread only.
*/
class DraggableMacroHandle : public orv::RoundedButton,
                             public orv::MessageListener
{
public:
    static constexpr std::string_view assignHelp = "Drag and drop a Macro to assign it to a parameter";

    DraggableMacroHandle (RumblixAudioProcessorEditor& editor, const juce::String& macroId);
    ~DraggableMacroHandle() override;

    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void handleMessage (const orv::Message& message) override;

    /** Enables or dims the handle by the macro's number of mappings, with its help text. */
    void updateForMappings();

    DraggableMacroDot dot;
    juce::String macroId;
    juce::DragAndDropContainer* dragContainer = nullptr;

private:
    void post (int messageId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableMacroHandle)
};
