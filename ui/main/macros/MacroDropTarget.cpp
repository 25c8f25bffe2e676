/*
 * Lets a control take a dragged macro and turn the drop into an assignment. Entering and leaving
 * set isDragOver, which paintDropHighlight() reads to draw the corner marks. A drop that yields a
 * mapping opens the badge's popup at once, and the marks stay until that popup's closing callback
 * clears them.
 */
#include "MacroDropTarget.h"

#include "MacroDot.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

MacroDropTarget::MacroDropTarget (RumblixAudioProcessorEditor& ed, const juce::String& id)
    : editor (ed), parameterID (id)
{
}

MacroDropTarget::~MacroDropTarget() = default;

juce::Colour MacroDropTarget::getHighlightColour()
{
    return ThemePalette::accent;
}

void MacroDropTarget::repaintHighlight()
{
    // This class is no component itself; the cast finds the control it is mixed into. An object
    // that is not a component is simply not repainted.
    if (auto* component = dynamic_cast<juce::Component*> (this))
        component->repaint();
}

void MacroDropTarget::itemDragEnter (const SourceDetails&)
{
    isDragOver = true;
    repaintHighlight();
}

void MacroDropTarget::itemDragExit (const SourceDetails&)
{
    isDragOver = false;
    repaintHighlight();
}

void MacroDropTarget::itemDropped (const SourceDetails& details)
{
    const auto text = details.description.toString();
    // The description is the dragged macro's ID. Drags that carry something else assign nothing.
    if (! text.startsWith ("macro"))
        return;

    auto* processor = dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
    if (processor == nullptr)
        return;

    auto* mapping = processor->getMacroManager().assignParameterToMacro (parameterID, text);
    if (macroDot == nullptr || mapping == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> component (dynamic_cast<juce::Component*> (this));
    macroDot->show (false);
    // Must be set before openConfigPopup(), which hands the callback on to the popup it builds.
    macroDot->onConfigPopupClosed = [this, component]
    {
        isDragOver = false;
        if (component != nullptr)
            component->repaint();
    };
    macroDot->openConfigPopup();
    // Only the badge is hidden again; the popup sits in the main window and stays open.
    macroDot->hide (false, false);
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

    g.setColour (getHighlightColour());
    // Each corner gets two bars, 2 pixels thick and cornerSize long, drawn inside the area. For an
    // area of 100 x 40 at (0, 0) and a cornerSize of 8, the top right corner has one bar from x 92
    // to 100 and one from x 98 to 100, 8 pixels down.
    g.fillRect (x, y, l, 2);
    g.fillRect (x, y, 2, l);
    g.fillRect (x + w - l, y, l, 2);
    g.fillRect (x + w - 2, y, 2, l);
    g.fillRect (x, y + h - 2, l, 2);
    g.fillRect (x, y + h - l, 2, l);
    g.fillRect (x + w - l, y + h - 2, l, 2);
    g.fillRect (x + w - 2, y + h - l, 2, l);
}
