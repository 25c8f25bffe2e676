/*
 * Turns presses anywhere in the program into a decision to hide one popup. startListening and
 * stopListening pair through the popupOpen flag, so repeated calls register or remove this
 * listener only once. On each press mouseDown asks keepsPopupOpen first and hides the popup only
 * when that returns false.
 */
#include "SuperSawPopupCloser.h"

#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"
#include "ui/main/macros/MacroParamKnob.h"
#include "ui/synth/SuperSawOptionsPopup.h"

SuperSawPopupCloser::SuperSawPopupCloser (RumblixAudioProcessorEditor& owner, SuperSawOptionsPopup& optionsPopup)
    : popup (&optionsPopup), editor (owner)
{
}

SuperSawPopupCloser::~SuperSawPopupCloser()
{
    // The desktop's listener list does not own its entries, so this object must leave it before it
    // is destroyed.
    stopListening();
}

void SuperSawPopupCloser::startListening()
{
    if (! popupOpen)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    popupOpen = true;
}

void SuperSawPopupCloser::stopListening()
{
    if (popupOpen)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    popupOpen = false;
}

bool SuperSawPopupCloser::keepsPopupOpen (juce::Point<int> screenPosition) const
{
    // The weak reference turns null once the popup is deleted; the answer is then true, so
    // mouseDown does nothing.
    auto* options = dynamic_cast<SuperSawOptionsPopup*> (popup.get());
    if (options == nullptr || options->isComboMenuOpen())
        return true;

    if (options->getScreenBounds().contains (screenPosition))
        return true;

    if (auto* topBar = editor.getMainWindow().topBar.get())
        for (auto* knob : { (juce::Component*) topBar->macroKnobA.get(), (juce::Component*) topBar->macroKnobB.get() })
            if (knob != nullptr && knob->getScreenBounds().contains (screenPosition))
                return true;

    return false;
}

void SuperSawPopupCloser::mouseDown (const juce::MouseEvent& e)
{
    if (keepsPopupOpen (e.getScreenPosition()))
        return;

    if (auto* options = dynamic_cast<SuperSawOptionsPopup*> (popup.get()))
        options->hide (true, false);
}
