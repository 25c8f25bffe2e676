#pragma once

#include "ui/foundation/MacroDropTargetPainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class MacroBadge;
class WidgetHost;

/** Mix-in that lets a parameter-bound control take a macro dragged from a macro knob
    (drag description "macroA" or "macroB"): corner marks while the macro is over the
    control, and on a drop the macro is assigned to the control's parameter and the
    badge opens its assignment popup. The marks stay on while that popup is open.

    Controls that paint their own marks call paintDropHighlight from paint with corner
    size 10. Controls that set useMainWindowHighlight to 1 override getHighlightArea;
    the main window's overlay (MacroDropTargetPainter) then draws the marks.

    Message thread only.
*/
class MacroDropTarget : public juce::DragAndDropTarget
{
public:
    MacroDropTarget (WidgetHost& editor, const juce::String& parameterID);
    ~MacroDropTarget() override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails& details) override;
    /** Assigns the macro named exactly "macroA" or "macroB"; other descriptions change
        nothing, and a full macro refuses with its note in the help strip. A drop that
        opens no assignment popup clears the marks. */
    void itemDropped (const SourceDetails& details) override;

    /** The area the main window marks, in relativeTo's coordinates; empty here. */
    virtual juce::Rectangle<int> getHighlightArea (juce::Component* relativeTo);

    /** Eight 2-pixel corner marks cornerSize long round the area, while a macro is
        over the control. */
    void paintDropHighlight (juce::Graphics& g, juce::Rectangle<int> area, int cornerSize);

    bool isDraggingOver() const noexcept { return isDragOver; }

    /** The colour of the marks and of the badges: the foreground colour of the blob the
        macro page shows. */
    static juce::Colour getHighlightColour (WidgetHost& editor);

    /** True for the two drag descriptions a macro drag carries. */
    static bool isMacroDescription (const juce::String& text) noexcept;

protected:
    /** 1: the main window's overlay draws the marks; anything else: the control does. */
    std::uint8_t useMainWindowHighlight = 0;
    WidgetHost& editor;
    juce::String parameterID;
    bool isDragOver = false;
    /** The control's badge; not owned, may be null. */
    MacroBadge* macroDot = nullptr;

private:
    /** Clears isDragOver and repaints the control and, in overlay mode, the overlay. */
    void clearHighlight (juce::Component* component);
    MacroDropTargetPainter* getPainter();
    static void repaintTargetArea (MacroDropTargetPainter& painter);

    /** The overlay last used; it goes before the controls when the window closes. */
    juce::Component::SafePointer<MacroDropTargetPainter> overlay;
};
