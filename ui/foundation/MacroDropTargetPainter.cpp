/*
 * Forwards painting to the current drop target, which draws its own highlight in this overlay's
 * coordinates; without one, nothing is drawn.
 */
#include "MacroDropTargetPainter.h"

#include "MacroDropTarget.h"

MacroDropTargetPainter::MacroDropTargetPainter()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void MacroDropTargetPainter::paint (juce::Graphics& g)
{
    if (!active || target == nullptr)
        return;

    target->paintDropHighlight (g, target->getHighlightArea (this), cornerSize);
}
