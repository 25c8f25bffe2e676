#pragma once

#include "AnimationTrack.h"
#include "EffectOutputLevel.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/FadingComp.h"
#include "ui/main/InViewWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RumblixAudioProcessorEditor;

/** The crusher's animation: one sine period across the width, held in steps of
    59 d + 1 px (d the decimation, normalised) and quantised to levels 49 b + 1 px
    apart (b the bit mode, normalised), stroked in the accent and filled with a
    gradient that glows at its edges. While the instrument sounds two bright bands
    move apart from the middle and back once a second, as strong as its output level.
    Greys with the fade. Ticks every 25 ms while showing.
    Pixels; message thread only.
*/
class CrusherAnimation : public juce::Component, public guihelpers::AnimationTimer, public FadingComp
{
public:
    static constexpr int intervalMs = 25;

    /** Either parameter may be null (read as 0). */
    CrusherAnimation (RumblixAudioProcessorEditor& editor, juce::RangedAudioParameter* decimation,
                      juce::RangedAudioParameter* bitMode);
    ~CrusherAnimation() override;

    void animationUpdate (double elapsedSeconds) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void fadeChanged() override { repaint(); }

    /** The stepped curve for a width, a drawing height (component height - 2) and the
        normalised decimation and bit mode. */
    static juce::Path makeCurve (float width, float drawHeight, float decimation, float bitMode);

    float getLevel() const noexcept { return output.level; }
    const AnimationTrack& getPulse() const noexcept { return pulse; }

    /** The output's live linear value; the synth manager's by default (tests replace it). */
    std::function<float()> readValue;

private:
    void updateTimer();

    juce::RangedAudioParameter* decimationParam = nullptr;
    juce::RangedAudioParameter* bitModeParam = nullptr;
    EffectOutputLevel output;
    AnimationTrack pulse;
    // Starts the timer when the display comes into view, stops it when it leaves.
    InViewWatcher viewWatcher { *this, [this] { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrusherAnimation)
};
