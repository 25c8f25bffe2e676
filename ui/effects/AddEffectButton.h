#pragma once

#include "ui/foundation/AnimationTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** One effect of the effect menu: a rounded card with the effect's large icon in the
    accent colour and its display name along the bottom. Hovering blends the card and
    the text toward the accent in a 160 ms linear ramp that always starts from its own
    end point. The icon ignores the mouse, so a click anywhere picks the effect.

    Pixels and seconds; message thread only.
*/
class AddEffectButton : public juce::Button, public guihelpers::AnimationTimer
{
public:
    static constexpr float animationDuration = 0.16f;
    static constexpr int hoverIntervalMs = 20;

    /** icon: a copy of the large icon already recoloured, or none for a text-only button. */
    AddEffectButton (RumblixAudioProcessorEditor& editor, const juce::String& displayName,
                     std::unique_ptr<juce::Drawable> icon);
    ~AddEffectButton() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void animationUpdate (double elapsedSeconds) override;

    float getHoverProgress() const noexcept { return hoverProgress; }
    bool hasIcon() const noexcept { return icon != nullptr; }
    juce::Drawable* getIcon() const noexcept { return icon.get(); }

private:
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<juce::Drawable> icon;
    juce::Font font;
    float hoverProgress = 0.0f;
    bool rising = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddEffectButton)
};
