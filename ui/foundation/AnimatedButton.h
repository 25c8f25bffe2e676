#pragma once

#include "ui/foundation/AnimationRamp.h"
#include "ui/foundation/AnimationTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

class WidgetHost;

namespace orv
{
/** A button with two animated values for its subclasses to paint with: hover (1 while
    the pointer is over it) and toggle (follows the toggle state), each a 0.16 s ramp
    run by a 20 ms animation timer that stops once both ramps have arrived. With
    `animated` off the values jump to their ends. A non-empty help text is shown in the
    editor's help strip while the button is hovered.

    The button listens to itself: a toggle change reaches the animation through its
    state-change notification (a toggle set without notification is picked up at the
    next state change). Message thread only.
*/
class AnimatedButton : public juce::Button, public guihelpers::AnimationTimer, public juce::Button::Listener
{
public:
    static constexpr int animationIntervalMs = 20;

    AnimatedButton (WidgetHost& editor, const juce::String& name);
    ~AnimatedButton() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    void animationUpdate (double elapsedSeconds) override;

    using juce::Button::buttonStateChanged;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button* button) override;

    WidgetHost& getEditor() const noexcept { return editor; }

    /** When false, hover and toggle jump to their end values instead of ramping. */
    bool animated = true;
    AnimationRamp hoverRamp;
    AnimationRamp toggleRamp;
    /** Shown in the help strip while hovered; empty unless the owner sets one. */
    std::string_view helpText;

protected:
    bool lastToggleState;
    WidgetHost& editor;

private:
    void startRamp (AnimationRamp& ramp, bool towardsOne);
    void showHelpTip();
    void hideHelpTip();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedButton)
};
} // namespace orv
