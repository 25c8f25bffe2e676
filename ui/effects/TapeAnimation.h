#pragma once

#include "AnimationTrack.h"
#include "EffectOutputLevel.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/FadingComp.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class InViewWatcher;
class RumblixAudioProcessorEditor;

/** The tape panel's animation: a 180 x 80 cassette deck centred in the component
    whose two cogs turn on the reels (one turn per 8 s when silent, three at full
    output level, none when the effect is off) and which sways (pixels) and tilts
    (degrees) with the Wobble parameter and a decaying random jitter. Switching the
    effect off greys the deck and stills it.

    Ticks every 25 ms while it is in view. Message thread only; the output level is a
    live value read through the synth manager.
*/
class TapeAnimation : public juce::Component, public guihelpers::AnimationTimer, public FadingComp
{
public:
    static constexpr int intervalMs = 25;
    static constexpr juce::uint32 deckBodyArgb = 0xff515457;

    TapeAnimation (RumblixAudioProcessorEditor& editor, juce::RangedAudioParameter* wobbleParameter);
    ~TapeAnimation() override;

    void animationUpdate (double elapsedSeconds) override;
    /** One tick with a given linear output level instead of the live value. */
    void advanceWithOutput (double elapsedSeconds, float outputLinear);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void fadeChanged() override;

    float getLevel() const noexcept { return output.level; }
    float getJitter() const noexcept { return jitter; }
    juce::Rectangle<float> getDeckArea() const noexcept { return deckArea; }
    /** The colours now standing in for the deck's accent and body, and the cogs'. */
    juce::Colour getDeckAccentColour() const;
    juce::Colour getDeckBodyColour() const;
    juce::Colour getWheelColour() const;

    juce::Rectangle<float> leftWheelArea, rightWheelArea;
    AnimationTrack spin, sway, tilt;
    juce::Colour deckBodyColour { deckBodyArgb };
    juce::Random random;

private:
    void advance (double elapsedSeconds);
    void updateColours();
    void updateRunning();

    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* wobble = nullptr;
    EffectOutputLevel output;
    std::unique_ptr<orv::Drawable> deck, leftWheel, rightWheel;
    juce::Rectangle<float> deckArea;
    juce::AffineTransform deckFit, leftFit, rightFit;
    float jitter = 0.0f;
    std::unique_ptr<InViewWatcher> inView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeAnimation)
};
