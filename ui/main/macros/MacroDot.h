#pragma once

#include "ui/foundation/PopupComponentBetter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MacroConfigPopup;
class RumblixAudioProcessorEditor;

namespace orv
{
class Message;
}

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

    /** Shows the badge (fading in) when the condition holds and it has a place to show
        in, else hides it at once. */
    void showIf (bool condition);

    /** What a bound control does with the macro messages: on a macro hovered (28, its
        letter in values[0]) the badge shows when it carries that letter, on a macro drag
        starting (32) when it is assigned, both only while the control is showing (and
        after relayout on 28); the hover or drag ending (29, 33) fades it out; changed
        mappings (30) refresh the letter. */
    void followMacroMessage (const orv::Message& message, bool controlShowing, const std::function<void()>& relayout);
    /** Builds the assignment popup for the parameter's mapping (replacing the previous
        one) and fades it in at the badge's place in the main window, pulled inside the
        window; nothing when no macro drives the parameter. */
    void openConfigPopup();

    MacroConfigPopup* getConfigPopup() const noexcept { return configPopup.get(); }
    bool isConfigPopupShowing() const noexcept;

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
    std::unique_ptr<MacroConfigPopup> configPopup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroDot)
};
