/*
 * Turns a macro drag over a control into corner marks and its drop into a mapping. Entering sets
 * isDragOver and marks either the control or, through the overlay, the main window; leaving ends
 * in clearHighlight. A drop does so too, but waits for the assignment popup to close if one
 * opened. A derived class must also be a juce::Component, reached here by dynamic_cast, or nothing
 * is repainted.
 */
#include "MacroDropTarget.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/foundation/MacroBadge.h"
#include "ui/foundation/MacroLimitNote.h"
#include "ui/foundation/MacroDropTargetPainter.h"
#include "ui/foundation/WidgetHost.h"

MacroDropTarget::MacroDropTarget (WidgetHost& ed, const juce::String& id)
    : editor (ed), parameterID (id)
{
}

MacroDropTarget::~MacroDropTarget()
{
    // The overlay must not keep painting through a target that is gone.
    if (overlay != nullptr && overlay->target == this)
    {
        // The whole overlay is repainted because the derived part is already destroyed, so
        // getHighlightArea would give this class's empty area here.
        auto* painter = overlay.getComponent();
        painter->active = false;
        painter->target = nullptr;
        painter->repaint();
    }
}

juce::Colour MacroDropTarget::getHighlightColour (WidgetHost& ed)
{
    return ed.getMacroHighlightColour();
}

bool MacroDropTarget::isMacroDescription (const juce::String& text) noexcept
{
    return text == "macroA" || text == "macroB";
}

MacroDropTargetPainter* MacroDropTarget::getPainter()
{
    // Recorded on each use so that the destructor can reach the overlay without asking the editor,
    // and sees null if the overlay went first.
    overlay = &editor.getMacroDropTargetPainter();
    return overlay.getComponent();
}

void MacroDropTarget::repaintTargetArea (MacroDropTargetPainter& painter)
{
    if (painter.target == nullptr)
        return;

    const auto area = painter.target->getHighlightArea (&painter).getIntersection (painter.getLocalBounds());
    if (! area.isEmpty())
        painter.repaint (area);
}

void MacroDropTarget::itemDragEnter (const SourceDetails&)
{
    isDragOver = true;

    auto* component = dynamic_cast<juce::Component*> (this);
    if (component == nullptr)
        return;

    if (useMainWindowHighlight != 1)
    {
        component->repaint();
        return;
    }

    if (auto* painter = getPainter())
    {
        painter->target = this;
        painter->active = true;
        repaintTargetArea (*painter);
    }
}

void MacroDropTarget::itemDragExit (const SourceDetails&)
{
    clearHighlight (dynamic_cast<juce::Component*> (this));
}

void MacroDropTarget::clearHighlight (juce::Component* component)
{
    isDragOver = false;
    if (component == nullptr)
        return;

    component->repaint();

    if (useMainWindowHighlight != 1)
        return;

    if (auto* painter = getPainter())
    {
        // Order matters: repaintTargetArea needs target to find the area to erase, so target is
        // cleared last.
        painter->active = false;
        repaintTargetArea (*painter);
        painter->target = nullptr;
    }
}

void MacroDropTarget::itemDropped (const SourceDetails& details)
{
    auto* component = dynamic_cast<juce::Component*> (this);
    const auto text = details.description.toString();

    MacroMapping* mapping = nullptr;
    if (isMacroDescription (text))
    {
        mapping = editor.getProcessor().getMacroManager().assignParameterToMacro (parameterID, text);
        if (mapping == nullptr)
            MacroLimitNote::showIfFull (editor, text);
    }

    if (macroDot != nullptr && mapping != nullptr)
    {
        juce::Component::SafePointer<juce::Component> safeComponent (component);
        macroDot->show (false);
        // Set before openConfigPopup, since the popup gets its own copy of the callback. The
        // component pointer also guards this, as both are parts of one object.
        macroDot->onConfigPopupClosed = [this, safeComponent]
        {
            if (safeComponent != nullptr)
                clearHighlight (safeComponent.getComponent());
        };
        macroDot->openConfigPopup();
        macroDot->hide (false, false);

        if (macroDot->isConfigPopupShowing())
            return; // the marks stay until the popup closes
    }

    // Nothing keeps the control marked: no popup will clear it later.
    clearHighlight (component);
}

juce::Rectangle<int> MacroDropTarget::getHighlightArea (juce::Component*)
{
    return {};
}

void MacroDropTarget::paintDropHighlight (juce::Graphics& g, juce::Rectangle<int> area, int cornerSize)
{
    if (! isDragOver)
        return;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto l = cornerSize;

    g.setColour (getHighlightColour (editor));
    // For a 100 x 40 area at (0, 0) and a length of 10, the top right mark covers x 90 to 99 on
    // rows 0 and 1, and x 98 to 99 on rows 0 to 9.
    g.fillRect (x, y, l, 2);
    g.fillRect (x, y, 2, l);
    g.fillRect (x + w - l, y, l, 2);
    g.fillRect (x + w - 2, y, 2, l);
    g.fillRect (x, y + h - 2, l, 2);
    g.fillRect (x, y + h - l, 2, l);
    g.fillRect (x + w - l, y + h - 2, l, 2);
    g.fillRect (x + w - 2, y + h - l, 2, l);
}
