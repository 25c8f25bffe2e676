#include "shared/dsp/ButterworthFilter.h"
#include "engine/effects/Crusher.h"
#include "support/AllocationCounter.h"
#include "support/ModuleSignalDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
constexpr const char* moduleId = "fx1-fx0-Crusher1";

/** The plain tanh: std::exp in double precision, rounded once. */
float plainTanh (float x)
{
    const auto v = static_cast<double> (x);
    const double magnitude = std::abs (v);
    if (magnitude < 1.0e-4)
    {
        const double v2 = v * v;
        return static_cast<float> (v * (1.0 + v2 * (-1.0 / 3.0 + v2 * (2.0 / 15.0))));
    }
    if (magnitude > 10.0)
        return v > 0.0 ? 1.0f : -1.0f;
    const double e = std::exp (2.0 * v);
    return static_cast<float> ((e - 1.0) / (e + 1.0));
}

/** Distance in representable floats (same sign assumed). */
std::int64_t ulps (float a, float b)
{
    std::int32_t ia, ib;
    std::memcpy (&ia, &a, sizeof ia);
    std::memcpy (&ib, &b, sizeof ib);
    return std::abs (static_cast<std::int64_t> (ia) - static_cast<std::int64_t> (ib));
}

/** One channel of Fizz worked out sample by sample with the plain tanh, then its low
    and high cut: the straightforward form of the module's batched one. */
struct PlainFizzChannel
{
    PlainFizzChannel (double rate, double scale) : jitterScale (scale), sampleRate (static_cast<float> (rate))
    {
        low.prepare (rate);
        high.prepare (rate);
    }

    void snap (float lowHz, float highHz)
    {
        low.snapCutoff (lowHz);
        high.snapCutoff (highHz);
    }

    void process (const float* in, float* out, int n, float decimation, float bitmode01, float lowHz, float highHz)
    {
        const auto a = static_cast<float> (0.1 * static_cast<double> (decimation) + 0.05);
        const float k = 50.0f * a;
        const float drive = 0.73249996f * a + 1.0f;
        const float g = a + 1.0f;
        const float h = 0.5f * bitmode01;
        const float step = std::exp2 ((0.75f * h - 1.0f) * 8.0f);
        const float post = h + 1.0f;
        const float gate = 0.05f * h;
        const double jitterDepth = 3.0 * static_cast<double> (decimation);
        const float inc = sampleRate / ((sampleRate / 44100.0f) * k + 1.0f) / sampleRate;

        auto shape = [&] (float v) {
            const float y = plainTanh (v * (drive * drive)) / g;
            if (bitmode01 == 0.0f)
                return y;
            const float t = plainTanh (y);
            float q = t > 0.0f ? std::ceil (t / step) * step : std::floor (t / step) * step;
            if (std::abs (q) < gate)
                q = 0.0f;
            return plainTanh (q * post) / post;
        };

        for (int j = 0; j < n; ++j)
        {
            noise = static_cast<std::int32_t> (static_cast<std::uint32_t> (noise) * 196314165u + 907633515u);
            const auto scaledNoise = static_cast<float> (static_cast<double> (static_cast<float> (noise)) * jitterScale);
            const auto jitter = static_cast<float> (jitterDepth * static_cast<double> (scaledNoise));
            smoothed = 0.75943345f * jitter + 0.24056654f * smoothed;
            phase += inc;
            const float e = jitter - smoothed;
            if (phase + e >= e + 1.0f)
            {
                phase -= e + 1.0f;
                held = plainTanh (in[j]);
            }
            buffer.setSample (0, j, shape (held));
        }

        low.process (buffer.getArrayOfReadPointers(), buffer, n, false, lowHz);
        high.process (buffer.getArrayOfReadPointers(), buffer, n, false, highHz);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out);
    }

    double jitterScale;
    float sampleRate;
    std::int32_t noise = 10000000;
    float held = 0.0f, phase = 0.0f, smoothed = 0.0f;
    ButterworthFilter low { ButterworthFilter::highPass }, high { ButterworthFilter::lowPass };
    orv::AudioBuffer buffer;
};
} // namespace

TEST (Crusher, TanhTwoAtATimeStaysWithinOneUlpOfThePlainExponentialForm)
{
    // Any value, alone or in a batch of any length, within one float ulp of the plain
    // std::exp form (both are double precision rounded once; they can only part where
    // the double result sits next to a rounding boundary).
    std::vector<float> xs;
    for (float x = 1.0e-6f; x < 12.0f; x *= 1.0001f)
    {
        xs.push_back (x);
        xs.push_back (-x);
    }
    for (float x : { 0.0f, -0.0f, 9.999999e-5f, 1.0e-4f, 10.0f, 10.000001f, 1.0e-30f, std::numeric_limits<float>::denorm_min() })
        xs.push_back (x);

    auto batch = xs;
    orv::Crusher::tanhInPlace (batch.data(), static_cast<int> (batch.size()));
    std::int64_t worst = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        worst = std::max (worst, ulps (batch[i], plainTanh (xs[i])));
        ASSERT_EQ (batch[i], orv::Crusher::tanh (xs[i])) << xs[i]; // a batch gives what one call gives
    }
    EXPECT_LE (worst, 1);

    float odd[3] = { 0.5f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() };
    orv::Crusher::tanhInPlace (odd, 3);
    EXPECT_EQ (odd[0], plainTanh (0.5f));
    EXPECT_TRUE (std::isnan (odd[1]));
    EXPECT_EQ (odd[2], -1.0f);
}

TEST (Crusher, FizzMatchesThePlainSampleBySampleForm)
{
    // The module batches the new values of all channels, runs the four sample clocks
    // side by side and the cuts as lane pairs; apart from the tanh (within an ulp) that
    // is the same arithmetic, so the output must match the plain form to within float
    // rounding: 80 dB below full scale. Cutoffs move halfway through to cover the glide;
    // blocks of up to a port's length cover the chunking.
    struct Case { double rate; float decimation; int bitmode; int block; };
    for (const auto& c : { Case { 48000.0, 0.5f, 3, 64 }, Case { 44100.0, 1.0f, 6, 37 }, Case { 96000.0, 0.0f, 0, 128 }, Case { 48000.0, 0.8f, 1, 100 } })
    {
        SCOPED_TRACE (c.rate);
        GraphTestProcessor engine;
        auto& crusher = engine.module<orv::Crusher> (moduleId);
        ModuleSignalDriver driver { engine, crusher };
        for (const auto& [name, value] : { std::pair<const char*, float> { "type", 1.0f }, { "decimation", c.decimation },
                                           { "bitmode", static_cast<float> (c.bitmode) }, { "low", 120.0f }, { "high", 3000.0f },
                                           { "drywetCh0", 1.0f }, { "drywetCh1", 1.0f } })
            driver.setParameter (name, value);
        engine.prepareAll (c.rate, 64);
        auto* bitmode = engine.paramManager.getParameter (crusher.getInfo().getParamID ("bitmode"));
        const float bitmode01 = bitmode->convertTo0to1 (static_cast<float> (c.bitmode));

        // The bench's sines on in0 and in3, full-scale noise on in1, silence on in2.
        const double r = c.rate;
        std::vector<float> noise (static_cast<size_t> (r));
        juce::Random random (3);
        for (auto& x : noise)
            x = random.nextFloat() * 2.0f - 1.0f;
        std::array<std::vector<float>, 4> inputs;
        for (size_t i = 0; i < noise.size(); ++i)
        {
            const double t = static_cast<double> (i) / r;
            inputs[0].push_back (0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 40.0 * t)));
            inputs[1].push_back (noise[i]);
            inputs[2].push_back (0.0f);
            inputs[3].push_back (0.2f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 120.0 * t)));
        }
        // Blocks up to a port's length, written straight into the input ports.
        float* ports[4];
        const float* outs[4];
        for (size_t k = 0; k < 4; ++k)
        {
            ports[k] = driver.inputNode ("in" + juce::String (k)).buffer.getWritePointer (0);
            outs[k] = crusher.getOutputs().at ("out" + std::to_string (k))->getReadPointer (0);
        }

        std::array<PlainFizzChannel, 4> plain { PlainFizzChannel (r, 3.216341234741774e-10), PlainFizzChannel (r, 4.656612873077393e-10),
                                                PlainFizzChannel (r, 3.216341234741774e-10), PlainFizzChannel (r, 4.656612873077393e-10) };
        for (auto& p : plain)
            p.snap (120.0f, 3000.0f);

        const int total = static_cast<int> (noise.size());
        float worst = 0.0f, level = 0.0f;
        size_t allocations = 0;
        std::vector<float> expected (static_cast<size_t> (c.block));
        for (int done = 0; done < total; done += c.block)
        {
            const int n = std::min (c.block, total - done);
            const float lowHz = done < total / 2 ? 120.0f : 400.0f, highHz = done < total / 2 ? 3000.0f : 900.0f;
            driver.setParameter ("low", lowHz);
            driver.setParameter ("high", highHz);
            for (size_t k = 0; k < 4; ++k)
                std::copy (inputs[k].begin() + done, inputs[k].begin() + done + n, ports[k]);
            {
                AllocationCounter::ScopedArm arm;
                crusher.process (n);
                allocations += arm.count();
            }
            for (size_t k = 0; k < 4; ++k)
            {
                plain[k].process (inputs[k].data() + done, expected.data(), n, c.decimation, bitmode01, lowHz, highHz);
                const float* got = outs[k];
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE (std::isfinite (got[i]));
                    worst = std::max (worst, std::abs (got[i] - expected[(size_t) i]));
                    level = std::max (level, std::abs (expected[(size_t) i]));
                }
            }
        }
        EXPECT_GT (level, 0.05f);
        EXPECT_LT (worst, 1.0e-4f);
        EXPECT_EQ (allocations, 0u);
    }
}
