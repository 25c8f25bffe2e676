/*
 * Listens to mouse presses on all the application's components for as long as it lives and runs
 * onOutsideClick for those outside the popup and both macro dials. All areas are compared in
 * screen coordinates, because a press may come from any component.
 */
#include "MacroConfigPopupCloser.h"

#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"
#include "ui/main/macros/MacroParamKnob.h"

MacroConfigPopupCloser::MacroConfigPopupCloser (juce::Component& popupToWatch, RumblixAudioProcessorEditor& ed)
    : popup (&popupToWatch), editor (ed)
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

MacroConfigPopupCloser::~MacroConfigPopupCloser()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void MacroConfigPopupCloser::mouseDown (const juce::MouseEvent& e)
{
    juce::Rectangle<int> dialA, dialB;
    // An editor without children is not asked for its main window. Both dial areas then stay
    // empty, and an empty rectangle contains no point, so only the popup's own area is spared.
    if (editor.getNumChildComponents() > 0)
        if (auto& topBar = editor.getMainWindow().topBar; topBar != nullptr)
        {
            // Turning a macro knob leaves the popup open.
            const auto dialOf = [] (MacroParamKnob* knob)
            { return knob != nullptr ? knob->localAreaToGlobal (knob->dialArea) : juce::Rectangle<int>(); };
            dialA = dialOf (topBar->macroKnobA.get());
            dialB = dialOf (topBar->macroKnobB.get());
        }

    // The weak reference turns null when the popup is deleted, which leaves an empty area here
    // too.
    const auto popupArea = popup != nullptr ? popup->getScreenBounds() : juce::Rectangle<int>();
    const auto position = e.getScreenPosition();

    if (popupArea.contains (position) || dialA.contains (position) || dialB.contains (position))
        return;

    if (onOutsideClick)
        onOutsideClick();
}
