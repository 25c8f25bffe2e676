#pragma once

#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The hover pill behind an effect's name: a rounded rectangle (corner half the
    height) over the whole component in its colour. Ignores the mouse. */
class ModuleLabelButtonBackground : public juce::Component
{
public:
    ModuleLabelButtonBackground();
    void paint (juce::Graphics& g) override;

    juce::Colour colour { 0x00000000 };
};

/** The effect name in an effect module's header with a small down arrow after it,
    drawn in a colour running from grey (off) to the accent colour (on) with the
    module's power button (colourProgress 0..1 moved by a 20 ms animation timer over
    0.16 s). A translucent pill fades in behind it while hovered. A click notifies its
    listeners; the button never toggles. Pixels; message thread only.
*/
class ModuleLabelButton : public juce::Button, public juce::Button::Listener, public guihelpers::AnimationTimer
{
public:
    static constexpr int animationIntervalMs = 20;
    static constexpr int hoverFadeMs = 160;

    ModuleLabelButton (RumblixAudioProcessorEditor& editor, const juce::String& displayName, juce::Button* onOffButton);
    ~ModuleLabelButton() override;

    /** The name's width in the heading font, rounded up, plus 30. */
    int getPreferredWidth() const;
    /** The colour name and arrow are drawn in now. */
    juce::Colour getNameColour() const noexcept;
    /** Sets the progress and direction; starts the timer when animate is true. */
    void startColourChange (float fromProgress, bool towardsOn, bool animate);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void buttonClicked (juce::Button*) override;
    void animationUpdate (double elapsedSeconds) override;

    ModuleLabelButtonBackground& getHoverBackground() noexcept { return *hoverBackground; }

    float colourProgress = 0.0f;
    bool forward = false;
    float duration = 0.16f;

private:
    int textWidth() const;

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<ModuleLabelButtonBackground> hoverBackground;
    juce::Button* onOffButton = nullptr;
    std::unique_ptr<orv::Drawable> arrow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleLabelButton)
};
