#pragma once

#include "ui/foundation/AnimationTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

class RumblixAudioProcessorEditor;

/** An on/off switch: a 16 px high rounded track with a 12 px thumb that slides from
    the left end (off) to the right end (on) in 0.16 s of linear motion, driven by a
    20 ms animation timer that runs only while the thumb moves. The named form draws
    its name as a caption (Book 15) 7 px above the switch; the unnamed form is the bare
    switch. A non-empty help text is shown in the editor's help strip while hovered.

    The switch listens to its own state messages: a toggle change sent with
    notification animates; one set without notification snaps the thumb to the new end
    (checked once the current message is done). Sizes in pixels; message thread only.
*/
class ToggleButtonSwitch : public juce::Button,
                           public juce::Button::Listener,
                           public guihelpers::AnimationTimer,
                           private juce::AsyncUpdater
{
public:
    static constexpr int animationIntervalMs = 20;
    static constexpr int switchHeight = 16;
    static constexpr int captionGap = 7;

    /** A captioned switch named and labelled `name`. */
    ToggleButtonSwitch (RumblixAudioProcessorEditor* editor, const juce::String& name);
    /** A switch without caption, named "Switch". */
    explicit ToggleButtonSwitch (RumblixAudioProcessorEditor* editor);
    ~ToggleButtonSwitch() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button* button) override;
    void animationUpdate (double elapsedSeconds) override;

    /** Draws track and thumb at the current animation position into any rectangle. */
    void drawSwitch (juce::Graphics& g, juce::Rectangle<float> area) const;

    /** Where paintButton puts the caption and the switch in a component of this size
        (the caption is empty without one). */
    juce::Rectangle<float> captionArea() const;
    juce::Rectangle<float> switchArea() const;

    /** The grey of a colour's brightest channel, alpha kept (saturation 0). */
    static juce::Colour withoutSaturation (juce::Colour colour) noexcept;

    bool showsCaption;
    juce::Colour thumbColour { 0xff009688 };
    juce::Colour thumbColourOff { withoutSaturation (thumbColour) };
    juce::Colour trackColour { 0xff8ae2da };
    juce::Colour trackColourOff { withoutSaturation (trackColour) };
    /** When > 0, the width of the switch below a caption. */
    int switchWidth = -1;
    std::string_view helpText;
    RumblixAudioProcessorEditor* editor;
    /** 0 = off look, 1 = on look. */
    float position = 0.0f;
    bool animatingOn = false;
    float animationTime = 0.16f;
    bool lastToggleState;

protected:
    /** Catches toggle changes made without notification (no listener call follows). */
    void buttonStateChanged() override;

private:
    void initialise();
    void handleAsyncUpdate() override;
    static juce::Font captionFont();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonSwitch)
};
