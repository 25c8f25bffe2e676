#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MacroDropTarget;

/** The transparent overlay over the whole main window on which macro drop targets that
    ask for it get their corner marks while a macro is dragged over them. The targets
    set `target` and `active` themselves on drag enter and clear them on exit. It never
    takes the mouse and is kept the topmost child of the window.

    Message thread only.
*/
class MacroDropTargetPainter : public juce::Component
{
public:
    MacroDropTargetPainter();

    void paint (juce::Graphics& g) override;

    bool active = false;
    MacroDropTarget* target = nullptr;

    /** Length of the corner marks in pixels. */
    static constexpr int cornerSize = 10;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroDropTargetPainter)
};
