#pragma once

#include "EffectOutputLevel.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class InViewWatcher;
class RumblixAudioProcessorEditor;

/** The pedal panel's animation: the pedal drawing in the accent colour on the band
    colour, keeping 14 px from every edge when silent and swelling to 8 px at 0 dB
    output (the level linear in decibels from -60 dB). It vanishes when the effect
    is switched off.

    Ticks every 25 ms while it is in view, and draws only when the level moves it.
    Message thread only; the output level is a live value read through the synth
    manager.
*/
class PedalsAnimation : public juce::Component, public guihelpers::AnimationTimer, public FadingComp
{
public:
    static constexpr int intervalMs = 25;

    explicit PedalsAnimation (RumblixAudioProcessorEditor& editor);
    ~PedalsAnimation() override;

    void animationUpdate (double elapsedSeconds) override;
    /** One tick with a given linear output level instead of the live value. */
    void updateWithOutput (float outputLinear);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void fadeChanged() override;

    float getLevel() const noexcept { return output.level; }
    /** The area the drawing is fitted into now. */
    juce::Rectangle<float> getIconArea() const noexcept { return iconArea; }
    juce::Drawable* getIcon() const noexcept { return icon != nullptr ? icon->get() : nullptr; }

private:
    /** Fits the drawing to the level; false when it stays where it was. */
    bool placeIcon();
    void updateRunning();

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<orv::Drawable> icon;
    EffectOutputLevel output { EffectOutputLevel::linearRange() };
    juce::Rectangle<float> iconArea;
    std::unique_ptr<InViewWatcher> inView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalsAnimation)
};
