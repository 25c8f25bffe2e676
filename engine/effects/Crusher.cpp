#include "Crusher.h"

#include "SmoothedTarget.h"

#include "DryWet.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <cmath>
#include <limits>

namespace orv
{
namespace
{
enum Port : size_t
{
    decimationModIn = 4,
    lowModIn = 5,
    highModIn = 6,
    drywetCh0ModIn = 7,
    drywetCh1ModIn = 8
};

constexpr float lowestCutHz = 10.0f;
constexpr float highestCutHz = 20000.0f;

/** Left shift on the bit pattern (defined for negative values too). */
inline std::int32_t shl (std::int32_t v, int bits) noexcept
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (v) << bits);
}

/** A 16-bit value scaled and truncated toward zero, sign-extended again. */
inline std::int32_t scaled16 (std::int32_t s, double factor) noexcept
{
    return static_cast<std::int16_t> (static_cast<std::int32_t> (static_cast<double> (s) * factor));
}
} // namespace

Crusher::Crusher (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    decimationParam = bind.floatParam ("decimation");
    bitmodeParam = bind.intParam ("bitmode");
    typeParam = bind.choiceParam ("type");
    lowParam = bind.floatParam ("low");
    highParam = bind.floatParam ("high");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "decimationModIn", "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

Crusher::~Crusher() = default;

//==============================================================================
void Crusher::DcBlocker::design (double rate) noexcept
{
    // 30 Hz, Q 0.707, bilinear transform with a rational tan approximation.
    const float w = 188.49556f / static_cast<float> (rate) * 0.5f;
    const float w2 = w * w;
    const float tanW = w * (((w2 - 378.0f) * w2 + 17325.0f) * w2 - 135135.0f)
                       / (((28.0f * w2 - 3150.0f) * w2 + 62370.0f) * w2 - 135135.0f);
    const float k = 1.0f / tanW;
    const float kk = k * k;
    const float den = kk + k / 0.707f + 1.0f;
    b0 = kk / den;
    b1 = -2.0f * b0;
    b2 = b0;
    a1 = 2.0f * (1.0f - kk) / den;
    a2 = (kk - k / 0.707f + 1.0f) / den;
    s1 = s2 = 0.0f;
}

void Crusher::DcBlocker::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        samples[i] = y;
    }
}

void Crusher::FizzChannel::resetState() noexcept
{
    held = 0.0f;
    phase = 0.0f;
    noise = initialNoise;
    smoothedJitter = 0.0f;
}

//==============================================================================
void Crusher::init()
{
    // Pairs of channels jitter with different depths.
    fizz[0].jitterScale = fizz[2].jitterScale = 3.216341234741774e-10;
    fizz[1].jitterScale = fizz[3].jitterScale = 4.656612873077393e-10;
}

void Crusher::reset()
{
    mixA.setCurrentAndTargetValue (drywetCh0Param->get());
    mixB.setCurrentAndTargetValue (drywetCh1Param->get());

    for (auto& w : work)
        w.clear();

    for (auto& f : lowCuts)
        f.snapCutoff (lowParam->get());
    for (auto& f : highCuts)
        f.snapCutoff (highParam->get());

    for (auto& f : fizz)
        f.resetState();
}

void Crusher::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();

    for (auto& dc : dcBlockers)
        dc.design (sampleRate);

    const int mixSteps = static_cast<int> (std::floor (sampleRate * static_cast<double> (0.0015625f)));
    mixA.reset (mixSteps);
    mixB.reset (mixSteps);

    // Never shorter than a port, so any block the graph can hand over fits.
    const int length = juce::jmax (blockSize, orv::AudioBuffer::portLength);
    for (auto& w : work)
    {
        if (w.getNumSamples() != length || w.getNumChannels() != 1)
            w.setSize (1, length);
        w.clear();
    }

    for (auto& f : fizz)
    {
        f.rate = static_cast<float> (sampleRate);
        f.resetState();
    }

    for (auto& f : lowCuts)
        f.prepare (sampleRate);
    for (auto& f : highCuts)
        f.prepare (sampleRate);
}

//==============================================================================
float Crusher::crush (float x, int mode) noexcept
{
    double v = static_cast<double> (x) * 32767.0;
    if (! (v >= -32767.0)) // also catches NaN
        v = std::isnan (v) ? 0.0 : -32767.0;
    if (v > 32767.0)
        v = 32767.0;
    const auto s = static_cast<std::int32_t> (v);

    std::int32_t r = s;
    switch (mode)
    {
        case 1: r = ((s >> 1) & 0x5555) | shl (s & 0x5555, 1); break;
        case 2: r = ((s >> 4) & 0xAAAA) | (shl (s, 4) & 0x5550); break;
        case 3: { const auto c = scaled16 (s, 0.75); r = ((c >> 6) & 0xAAAA) | (shl (c, 6) & 0x5540); break; }
        case 4: { const auto c = scaled16 (s, 0.7); r = ((c >> 8) & 0xAAAA) | shl (c & 0x55, 8); break; }
        case 5: { const auto c = scaled16 (s, 0.65); r = ((c >> 12) & 0xAAAA) | shl (c & 5, 12); break; }
        case 6: { const auto c = scaled16 (s, 0.35); r = ((c >> 15) & 0x5555) | shl (c, 15); break; }
        default: break;
    }

    const auto low16 = static_cast<std::int16_t> (static_cast<std::uint16_t> (r & 0xFFFF));
    return juce::jlimit (-1.0f, 1.0f, static_cast<float> (low16) / 32767.0f);
}

float Crusher::tanh (float x) noexcept
{
    const auto v = static_cast<double> (x);
    const double magnitude = std::abs (v);
    if (magnitude < 1.0e-4)
    {
        // Series: e^2v - 1 would lose digits to cancellation here.
        const double v2 = v * v;
        return static_cast<float> (v * (1.0 + v2 * (-1.0 / 3.0 + v2 * (2.0 / 15.0))));
    }
    if (magnitude > 10.0)
        return v > 0.0 ? 1.0f : -1.0f; // already 1 in float, and exp would overflow far out
    const double e = std::exp (2.0 * v);
    return static_cast<float> ((e - 1.0) / (e + 1.0));
}

void Crusher::processBypassed (int numSamples)
{
    sumAllInputs (numSamples);
    // The synth pair passes; the sampler pair keeps what it held (the chain is silent
    // while the voice is idle, and a switched-off slot is carried by its bypass).
    passChannels (2, numSamples);
}

void Crusher::process (int numSamples)
{
    sumAllInputs (numSamples);
    const int n = juce::jlimit (0, work[0].getNumSamples(), numSamples);

    const bool hardcore = typeParam->getIndex() == 0;

    passChannels (4, n);

    if (n >= 1)
    {
        if (hardcore)
            processHardcore (n);
        else
            processFizz (n);
    }

    // Cut frequencies, then the filter stage.
    const float ratio = tuningScale.load (std::memory_order_relaxed);
    const float lowMod = inputBuffers[lowModIn]->getSample (0, 0);
    const float highMod = inputBuffers[highModIn]->getSample (0, 0);
    const float lowCut = juce::jlimit (lowestCutHz, highestCutHz, lowParam->get() * std::pow (ratio, 48.0f * lowMod));
    const float highCut = juce::jlimit (lowestCutHz, highestCutHz, highParam->get() * std::pow (ratio, 48.0f * highMod));

    auto filter = [n] (ButterworthFilter& f, orv::AudioBuffer& w, float hz) {
        f.process (w.getArrayOfReadPointers(), w, n, false, hz);
    };
    filter (lowCuts[0], work[0], lowCut);
    filter (lowCuts[1], hardcore ? work[0] : work[1], lowCut);
    filter (lowCuts[2], work[2], lowCut);
    filter (lowCuts[3], work[3], lowCut);
    for (size_t k = 0; k < 4; ++k)
        filter (highCuts[k], work[k], highCut);

    // Dry/wet per pair.
    setTargetIfChanged (mixA, juce::jlimit (0.0f, 1.0f, drywetCh0Param->get() + inputBuffers[drywetCh0ModIn]->getSample (0, 0)));
    setTargetIfChanged (mixB, juce::jlimit (0.0f, 1.0f, drywetCh1Param->get() + inputBuffers[drywetCh1ModIn]->getSample (0, 0)));

    const float* w0 = work[0].getReadPointer (0);
    const float* w2 = work[2].getReadPointer (0);
    mixPair (mixA, 0, w0, hardcore ? w0 : work[1].getReadPointer (0), n);
    mixPair (mixB, 2, w2, hardcore ? w2 : work[3].getReadPointer (0), n);
}

void Crusher::processHardcore (int n) noexcept
{
    const float u = decimationParam->get() * (1.0f - inputBuffers[decimationModIn]->getSample (0, 0));
    const int hold = u < 0.0f ? 0 : static_cast<int> (juce::jmin (u, 1.0f) * 32.0f);
    const int mode = bitmodeParam->get();

    const float* in0 = inputBuffers[0]->getReadPointer (0);
    const float* in1 = inputBuffers[1]->getReadPointer (0);
    const float* in2 = inputBuffers[2]->getReadPointer (0);
    const float* in3 = inputBuffers[3]->getReadPointer (0);
    float* wA = work[0].getWritePointer (0);
    float* wB = work[2].getWritePointer (0);

    // Hold groups start at the first sample of every block; the held samples
    // repeat the group's first value at half level.
    for (int j = 0; j < n; ++j)
    {
        const int offset = hold >= 2 ? j % hold : 0;
        if (offset != 0)
        {
            wA[j] = 0.5f * wA[j - offset];
            wB[j] = 0.5f * wB[j - offset];
        }
        else
        {
            wA[j] = crush (in0[j] + in1[j], mode) * 0.25f;
            wB[j] = crush (in2[j] + in3[j], mode) * 0.25f;
        }
    }

    // Pair A's dry signals lose their DC; pair B's stay as they are.
    dcBlockers[0].process (outputBuffers[0]->getWritePointer (0), n);
    dcBlockers[1].process (outputBuffers[1]->getWritePointer (0), n);
}

void Crusher::processFizz (int n) noexcept
{
    const float d = decimationParam->get();
    const auto a = static_cast<float> (0.1 * static_cast<double> (d) + 0.05);
    const float k = 50.0f * a;
    const float drive = 0.73249996f * a + 1.0f;
    const float drive2 = drive * drive;
    const float g = a + 1.0f;
    const float b = bitmodeParam->convertTo0to1 (static_cast<float> (bitmodeParam->get()));
    const float h = 0.5f * b;
    const float step = std::exp2 ((0.75f * h - 1.0f) * 8.0f);
    const float post = h + 1.0f;
    const float gate = 0.05f * h;
    const double jitterDepth = 3.0 * static_cast<double> (d);

    // The output depends only on the held value and this block's settings, so it is
    // worked out only when a new value is taken.
    auto shape = [=] (float held) noexcept {
        const float y = tanh (held * drive2) / g;
        if (b == 0.0f)
            return y;
        const float t = tanh (y);
        float q = t > 0.0f ? std::ceil (t / step) * step : std::floor (t / step) * step;
        if (std::abs (q) < gate)
            q = 0.0f;
        return tanh (q * post) / post;
    };

    for (size_t c = 0; c < 4; ++c)
    {
        auto& ch = fizz[c];
        const float* in = inputBuffers[c]->getReadPointer (0);
        float* out = work[c].getWritePointer (0);
        const float inc = ch.rate / ((ch.rate / 44100.0f) * k + 1.0f) / ch.rate;
        float shaped = shape (ch.held);

        // In chunks: first the (cheap, sequential) sample clock finds where new values
        // are taken, then the shapes of those values, independent of each other, so
        // their long tanh chains overlap, then the held runs are written.
        constexpr int chunk = 64;
        int taken[chunk];
        float values[chunk];
        for (int start = 0; start < n; start += chunk)
        {
            const int length = juce::jmin (chunk, n - start);
            int count = 0;
            for (int j = start; j < start + length; ++j)
            {
                ch.noise = static_cast<std::int32_t> (static_cast<std::uint32_t> (ch.noise) * 196314165u + 907633515u);
                const auto scaledNoise = static_cast<float> (static_cast<double> (static_cast<float> (ch.noise)) * ch.jitterScale);
                const auto jitter = static_cast<float> (jitterDepth * static_cast<double> (scaledNoise));
                ch.smoothedJitter = 0.75943345f * jitter + 0.24056654f * ch.smoothedJitter;

                ch.phase += inc;
                const float e = jitter - ch.smoothedJitter;
                if (ch.phase + e >= e + 1.0f)
                {
                    ch.phase -= e + 1.0f;
                    taken[count++] = j;
                }
            }

            for (int m = 0; m < count; ++m)
                values[m] = tanh (in[taken[m]]);
            if (count > 0)
                ch.held = values[count - 1];
            for (int m = 0; m < count; ++m)
                values[m] = shape (values[m]);

            int j = start;
            for (int m = 0; m <= count; ++m)
            {
                const int end = m < count ? taken[m] : start + length;
                for (; j < end; ++j)
                    out[j] = shaped;
                if (m < count)
                    shaped = values[m];
            }
        }
    }
}

void Crusher::mixPair (juce::SmoothedValue<float>& smoother, int firstOut, const float* wetA, const float* wetB, int n) noexcept
{
    const float start = smoother.getCurrentValue();
    const float end = smoother.getNextValue();
    if (n <= 0)
        return;

    const float wetStart = dryWetCurve (start);
    const float dryStart = dryWetCurve (1.0f - start);
    const float wetStep = (dryWetCurve (end) - wetStart) / static_cast<float> (n);
    const float dryStep = (dryWetCurve (1.0f - end) - dryStart) / static_cast<float> (n);

    const float* wets[2] = { wetA, wetB };
    for (size_t p = 0; p < 2; ++p)
    {
        float* out = outputBuffers[static_cast<size_t> (firstOut) + p]->getWritePointer (0);
        const float* wet = wets[p];
        for (int j = 0; j < n; ++j)
        {
            const auto fj = static_cast<float> (j);
            out[j] = (dryStart + fj * dryStep) * out[j] + (wetStart + fj * wetStep) * wet[j];
        }
    }
}
} // namespace orv
