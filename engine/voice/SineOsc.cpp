/*
 * Renders a sine at one fixed frequency per block, taken from the first pitch sample, and writes
 * the same signal to both outputs. The phase member is the state that links the blocks: process
 * seeds a two-term recurrence from it, then advances it to where the next block starts. prepare
 * sets the sample period that turns frequency into a phase step, and restarts the phase.
 */
#include "SineOsc.h"

#include "engine/graph/ModuleBinder.h"

#include <cmath>

namespace orv
{
namespace
{
constexpr double twoPi = 6.28318; // the oscillator's own constant, not full-precision 2 pi
constexpr float outputScale = 0.25f;
constexpr double referenceHz = 65.41; // pitch 0, two octaves below note 60
constexpr float semitoneRatio = 1.0594631f;
} // namespace

SineOsc::SineOsc (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    semitoneParam = bind.intParam ("semitone");
    fineTuneParam = bind.floatParam ("fineTune");
    waveShapeParam = bind.choiceParam ("waveShape");
    onParam = bind.boolParam ("on");
    inputBuffers = bind.inputs ({ "pitchIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    init();
}

SineOsc::~SineOsc() = default;

void SineOsc::init() {}

void SineOsc::reset()
{
    phase = 0.0f;
}

void SineOsc::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();
    floatRate = static_cast<float> (newSampleRate);
    samplePeriod = 1.0f / floatRate;
    phase = 0.0f;
}

void SineOsc::process (int numSamples)
{
    sumAllInputs (numSamples);
    numSamples = juce::jmin (numSamples, orv::AudioBuffer::portLength);

    float pitch = inputBuffers[0]->getSample (0, 0);
    // Keeps the oscillator finite for a broken pitch signal: silence instead of NaN.
    if (! std::isfinite (pitch))
        pitch = -20.0f;
    pitch = juce::jlimit (-20.0f, 2.5f, pitch);

    // A pitch unit spans 48 semitones, so 0.25 gives 12 semitones and about 130.8 Hz.
    const auto frequency = static_cast<float> (referenceHz * static_cast<double> (pitchRatio (semitoneRatio, 48.0f * pitch)));
    const auto w = static_cast<float> (static_cast<double> (frequency) * twoPi * static_cast<double> (samplePeriod));

    const float c = std::cos (w);
    // Seeding one and two steps back makes the first output sin(phase), and doing so every block
    // stops rounding errors in the recurrence from building up.
    float y1 = std::sin (phase - w);
    float y2 = std::sin (phase - 2.0f * w);

    // A block can advance the phase by several turns, hence a loop; small values keep float
    // precision.
    while (static_cast<double> (phase) > twoPi)
        phase = static_cast<float> (static_cast<double> (phase) - twoPi);

    float* out0 = outputBuffers[0]->getWritePointer (0);
    float* out1 = outputBuffers[1]->getWritePointer (0);

    for (int j = 0; j < numSamples; ++j)
    {
        // Uses sin(a) = 2 cos(w) sin(a - w) - sin(a - 2w), so no sine call is needed per sample.
        const auto y = static_cast<float> (static_cast<double> (2.0f * c) * static_cast<double> (y1) - static_cast<double> (y2));
        out0[j] = outputScale * y;
        out1[j] = outputScale * y;
        phase += w;
        y2 = y1;
        y1 = y;
    }
}

} // namespace orv
