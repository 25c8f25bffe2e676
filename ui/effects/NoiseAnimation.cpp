/*
 * Draws a jittering particle cloud whose look is driven by one number, level. Each timer tick
 * passes the output through updateLevel, which scales it by the parameters and asks for a repaint;
 * paint then derives colour strength, spread and jitter from it. The positions are fixed at
 * construction, and the same generator goes on to supply the jitter, so a seeded run depends on
 * the order of the draws. InViewWatcher and the tick itself both stop the timer off screen.
 */
#include "NoiseAnimation.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/InViewWatcher.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double cloudX = 112.0, cloudY = 50.0, cloudDeviation = 16.666666;

std::uint32_t systemSeed()
{
    std::random_device device ("/dev/urandom");
    return device();
}
} // namespace

NoiseAnimation::NoiseAnimation (RumblixAudioProcessorEditor& e, Parameters parameters, std::optional<std::uint32_t> seed)
    : editor (e), params (parameters), generator (seed.has_value() ? *seed : systemSeed())
{
    std::normal_distribution<double> xs (cloudX, cloudDeviation), ys (cloudY, cloudDeviation);
    for (auto& p : particles)
    {
        // Separate statements keep the order x, then y, so a seed gives a repeatable cloud. The
        // casts drop the fraction: 112.9 becomes 112.
        const auto x = static_cast<int> (xs (generator));
        const auto y = static_cast<int> (ys (generator));
        p = { x, y };
    }
    const auto distance = [] (const std::pair<int, int>& p) {
        return std::hypot (static_cast<float> (p.first) - static_cast<float> (cloudX),
                           static_cast<float> (p.second) - static_cast<float> (cloudY));
    };
    // paint takes particles from the front, so this order makes a smaller count keep the inner
    // ones: (112, 50) at distance 0 comes before (122, 50) at distance 10.
    std::sort (particles.begin(), particles.end(), [&] (const auto& a, const auto& b) { return distance (a) < distance (b); });

    cloud.ensureStorageAllocated (numParticles);
    inView = std::make_unique<InViewWatcher> (*this, [this] { updateRunning(); });
    updateRunning();
}

NoiseAnimation::~NoiseAnimation()
{
    stopTimer();
    // The watcher's callback captures this and can start the timer, so it is dropped while the
    // object is still whole.
    inView.reset();
}

void NoiseAnimation::updateRunning()
{
    if (! InViewWatcher::isInView (*this))
        stopTimer();
    else if (! isTimerRunning())
        restartAnimation (intervalMs);
}

float NoiseAnimation::realValue (const juce::RangedAudioParameter* p)
{
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

void NoiseAnimation::animationUpdate (double)
{
    // A window closing reports no visibility change: the first tick off screen stops.
    if (! InViewWatcher::isInView (*this))
    {
        stopTimer();
        return;
    }
    updateLevel (output.update (editor.getProcessor().getSynthManager()));
}

void NoiseAnimation::updateWithOutput (float outputLinear)
{
    updateLevel (output.updateFromLinear (outputLinear));
}

void NoiseAnimation::updateLevel (float outputProportion)
{
    // With an output of 0.8 and dry/wet values of 0.25 and 0.5, level is 0.4. A missing "on"
    // parameter counts as off.
    level = outputProportion * std::max (realValue (params.dryWet0), realValue (params.dryWet1));
    if (params.on == nullptr || params.on->getValue() < 0.5f)
        level = 0.0f;
    repaint();
}

int NoiseAnimation::getParticleCount() const
{
    const float amount = juce::jlimit (0.0f, 1.0f, realValue (params.amount));
    // Amount 0 gives 100, 0.5 gives 550 and 1 gives 1000; the upper bound keeps paint's index
    // inside the array.
    return std::min (static_cast<int> (900.0f * amount) + 100, numParticles);
}

void NoiseAnimation::paint (juce::Graphics& g)
{
    const float L = std::min (std::abs (level), 1.0f);
    const auto c = ThemePalette::accent.interpolatedWith (ThemePalette::mutedB, fadeAmount);
    const float cx = static_cast<float> (getWidth() / 2), cy = static_cast<float> (getHeight() / 2);

    // The resting dot: 16 px at half opacity when silent, gone from half level on.
    const float restAlpha = juce::jlimit (0.0f, 0.5f, 0.5f - L);
    // At L = 0.25 the dot is 8 px wide with an alpha of 0.25.
    const float restSize = juce::jlimit (0.0f, 16.0f, (1.0f - 2.0f * L) * 16.0f);
    if (restAlpha > 0.0f && restSize > 0.0f)
    {
        g.setColour (c.withMultipliedAlpha (restAlpha));
        g.fillEllipse (cx - restSize / 2.0f, cy - restSize / 2.0f, restSize, restSize);
    }

    const float amount = realValue (params.amount);
    const int count = getParticleCount();
    // The floor of 0.3 keeps a quiet cloud from collapsing onto its centre. A higher Amount packs
    // it tighter: at L = 0.5 the factor is 1.6 for Amount 0 and 0.6 for Amount 1.
    const float spread = std::max (0.3f, L) * (2.0f * (1.0f - amount) + 1.2f);
    // Each particle is a 2 x 2 dot; at that size an antialiased square reads as a round
    // dot and costs a fraction of an ellipse's path. Overlaps add up as separate dots.
    cloud.clear(); // keeps its storage
    for (int i = 0; i < count; ++i)
    {
        // The jitter is drawn even at silence, so a frame uses the generator the same
        // way whatever the level.
        const float jx = static_cast<float> (static_cast<int> (generator() % 10u) - 5);
        const float jy = static_cast<float> (static_cast<int> (generator() % 10u) - 5);
        if (L <= 0.0f)
            continue;
        const auto& p = particles[(size_t) i];
        // Scales the position about the centre, then adds a jitter of -5 to 4 px weighted by L.
        // With cx 112, spread 1.1 and L 0.5, a particle at 122 lands on 123 plus -2.5 to 2 px.
        const float x = spread * (static_cast<float> (p.first) - cx) + cx + L * jx;
        const float y = spread * (static_cast<float> (p.second) - cy) + cy + L * jy;
        cloud.addWithoutMerging ({ x, y, 2.0f, 2.0f });
    }
    if (! cloud.isEmpty())
    {
        g.setColour (c.withMultipliedAlpha (L));
        g.fillRectList (cloud);
    }
}
