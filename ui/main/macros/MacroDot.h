#pragma once

#include "ui/foundation/PopupComponentBetter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RumblixAudioProcessorEditor;

/** The small round badge a macro-assignable control carries: the letter ("A" or "B")
    of the macro that drives the control's parameter, on a 16 x 16 pixel disc centred
    in the badge. The owning control sizes it (36 x 36), places it in its target
    parent and shows or hides it. A click asks for the assignment popup.

    This version opens no popup yet (openConfigPopup does nothing); it keeps the
    interface the controls use so that the full badge replaces it unchanged.

    Message thread only.
*/
class MacroDot : public PopupComponentBetter
{
public:
    MacroDot (RumblixAudioProcessorEditor& editor, const juce::String& parameterID);
    ~MacroDot() override;

    /** Refreshes labelText and isAssigned from the macro manager, then repaints. */
    void updateLabel();
    /** Would build and show the assignment popup next to the badge. */
    void openConfigPopup();

    /** The component the badge is shown in (null: none yet). */
    void setTargetParent (juce::Component* parent) noexcept { targetParent = parent; }
    juce::Component* getTargetParent() const noexcept { return targetParent; }

    const juce::String& getParameterID() const noexcept { return parameterID; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** Copied into each assignment popup as its close callback. */
    std::function<void()> onConfigPopupClosed;
    /** True when labelText shows a macro's letter. */
    bool isAssigned = false;
    juce::String labelText { "A" };

private:
    RumblixAudioProcessorEditor& editor;
    juce::String parameterID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroDot)
};
