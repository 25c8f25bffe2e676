#pragma once

#include "EffectOutputLevel.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/FadingComp.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <random>

class InViewWatcher;
class RumblixAudioProcessorEditor;

/** The noise panel's animation: a cloud of 2 x 2 px particles around the centre
    (drawn for a 224 x 100 area) whose count follows Amount (100 to 1000, nearest the
    centre first) and whose spread, brightness and jitter follow the output level times
    the larger dry/wet amount; silent or switched off, only a 16 px resting dot shows.
    The particle positions are drawn once from a generator that tests may seed (the
    system's random device otherwise), which also drives the per-frame jitter.

    Ticks every 25 ms while it is in view. Message thread only; the output level is a
    live value read through the synth manager, the parameters through their objects.
*/
class NoiseAnimation : public juce::Component, public guihelpers::AnimationTimer, public FadingComp
{
public:
    static constexpr int intervalMs = 25;
    static constexpr int numParticles = 1000;

    struct Parameters
    {
        juce::RangedAudioParameter *amount = nullptr, *balance = nullptr, *dryWet0 = nullptr, *dryWet1 = nullptr,
                                   *on = nullptr;
    };

    /** Without a seed the generator is seeded from /dev/urandom. */
    NoiseAnimation (RumblixAudioProcessorEditor& editor, Parameters parameters, std::optional<std::uint32_t> seed = {});
    ~NoiseAnimation() override;

    void animationUpdate (double elapsedSeconds) override;
    /** One tick with a given linear output level instead of the live value. */
    void updateWithOutput (float outputLinear);

    void resized() override {}
    void paint (juce::Graphics& g) override;
    void fadeChanged() override { repaint(); }

    /** How many particles a frame draws at the current Amount. */
    int getParticleCount() const;
    float getLevel() const noexcept { return level; }
    const std::array<std::pair<int, int>, numParticles>& getParticles() const noexcept { return particles; }

private:
    void updateLevel (float outputProportion);
    void updateRunning();
    static float realValue (const juce::RangedAudioParameter* p);

    RumblixAudioProcessorEditor& editor;
    Parameters params;
    std::mt19937 generator;
    std::array<std::pair<int, int>, numParticles> particles {};
    EffectOutputLevel output;
    float level = 0.0f;
    juce::RectangleList<float> cloud; // reused each frame, so its storage is kept
    std::unique_ptr<InViewWatcher> inView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseAnimation)
};
