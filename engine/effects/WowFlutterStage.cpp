/*
 * Sends a mono signal through a delay line whose length is swung by four oscillators, then through
 * a high-pass. prepare must come first, as it allocates the ring; until then the samples pass
 * unchanged. processDelay carries ring positions, glides and phases from block to block, so the
 * sound runs on across block borders. processPair does the same for two stages and filters them
 * together when both delays ran.
 */
#include "WowFlutterStage.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;
// The ring length is a power of two and every index is non-negative, so wrapping is a mask.
constexpr int ringMask = WowFlutterStage::ringSize - 1;
static_assert ((WowFlutterStage::ringSize & ringMask) == 0, "ring length must be a power of two");
}

void WowFlutterStage::prepare (double sampleRate)
{
    fs = static_cast<float> (sampleRate);

    // Only the first call allocates; later ones just clear the ring.
    if (ring.size() != static_cast<size_t> (ringSize))
        ring.assign (static_cast<size_t> (ringSize), 0.0f);
    std::fill (ring.begin(), ring.end(), 0.0f);
    writePos = readPos = 0;
    lastDelay = 0.0f;

    const int glideSteps = static_cast<int> (std::floor (0.05 * sampleRate));
    for (auto* g : { &wowGlide, &flutterGlide })
    {
        g->steps = glideSteps;
        // 0.001 is also the lowest target that processDelay sets, so a stage with zero depth
        // starts without a glide.
        g->current = g->target = 0.001f;
        g->countdown = 0;
    }

    for (auto& p : phases)
        p = 0.0f;

    // The division by fs cancels against the factor sampleRate / 1000 in the delay formula, so
    // these amounts are sample counts at any rate: offset stands for 350 samples, amp1 for -230.
    delayScale = 1000000.0f / fs;
    amp1 = -230000.0f / fs;
    amp2 = -80000.0f / fs;
    amp3 = -99000.0f / fs;
    offset = 350000.0f / fs;

    highPass.design (30.0f, sampleRate);
}

void WowFlutterStage::process (float* samples, int numSamples) noexcept
{
    if (processDelay (samples, numSamples))
        highPass.process (samples, numSamples);
}

void WowFlutterStage::processPair (WowFlutterStage& first, float* firstSamples, WowFlutterStage& second, float* secondSamples,
                                   int numSamples) noexcept
{
    const bool firstDone = first.processDelay (firstSamples, numSamples);
    const bool secondDone = second.processDelay (secondSamples, numSamples);
    // The joint filter call needs both signals delayed; otherwise only a stage whose delay ran is
    // filtered.
    if (firstDone && secondDone)
    {
        TapeHighPass::processPair (first.highPass, firstSamples, second.highPass, secondSamples, numSamples);
        return;
    }
    if (firstDone)
        first.highPass.process (firstSamples, numSamples);
    if (secondDone)
        second.highPass.process (secondSamples, numSamples);
}

bool WowFlutterStage::processDelay (float* samples, int numSamples) noexcept
{
    if (ring.empty())
        return false;

    const float wd = wowDepth.get();
    const float fd = depth.get();
    // Cubing makes low settings finer: 0.5 gives 0.125. The flutter amount is 0.36 times its depth
    // to the power 1.5, so 0.25 gives 0.045.
    wowGlide.setTarget (std::fmax (0.001f, wd * wd * wd));
    flutterGlide.setTarget (std::fmax (0.001f, std::sqrt (fd * fd * fd * 81.0f / 625.0f)));

    // The powers change only with their settings.
    if (wowRate.get() != poweredWowRate)
    {
        poweredWowRate = wowRate.get();
        wowPower = std::pow (4.5f, poweredWowRate);
    }
    if (rate.get() != poweredRate)
    {
        poweredRate = rate.get();
        ratePower = std::pow (1000.0f, poweredRate);
    }
    // A wow rate of 0 gives 4.5^0 - 1 = 0 Hz, which stops that oscillator; 1 gives 3.5 Hz.
    increments[0] = (wowPower - 1.0f) * twoPi / fs;
    const float flutterHz = 0.1f * ratePower;
    // The three flutter oscillators run at one, two and three times flutterHz.
    increments[1] = flutterHz * twoPi / fs;
    increments[2] = flutterHz * 12.566371f / fs;
    increments[3] = flutterHz * 18.849556f / fs;

    // Each oscillator is a unit phasor rotated by its increment per sample, anchored to
    // the cosine and sine of its accumulated phase once per block (double precision
    // keeps the rotation's error far below the float phase's own rounding).
    const float offsets[4] = { 0.0f, phi1, phi2, phi3 };
    double re[4], im[4];
    for (int p = 0; p < 4; ++p)
    {
        const auto increment = static_cast<double> (increments[p]);
        // The stored phase is that of the last sample done, so the first sample of this block lies
        // one increment further.
        const auto first = static_cast<double> (phases[p] + offsets[p]) + increment;
        re[p] = std::cos (first);
        im[p] = std::sin (first);
        if (increments[p] != rotationIncrement[p])
        {
            rotationIncrement[p] = increments[p];
            stepRe[p] = std::cos (increment);
            stepIm[p] = std::sin (increment);
        }
    }

    // The limit keeps the four-point read within one turn of the ring, so it cannot wrap from the
    // oldest samples onto the newest.
    const float highestDelay = static_cast<float> (ringSize - 4);
    float* data = ring.data();

    // Everything the loop updates lives in locals (the sample and ring stores could
    // alias the members), written back after it.
    ExponentialGlide wow = wowGlide, flutterAmount = flutterGlide;
    int write = writePos, read = readPos;
    float delay = lastDelay;
    const float scale = delayScale, sampleRate = fs, a1 = amp1, a2 = amp2, a3 = amp3, centre = offset;
    double sr[4], si[4];
    float phase[4], increment[4];
    for (int p = 0; p < 4; ++p)
    {
        sr[p] = stepRe[p];
        si[p] = stepIm[p];
        phase[p] = phases[p];
        increment[p] = increments[p];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float aw = wow.next();
        const float af = flutterAmount.next();
        const float flutter = a1 * static_cast<float> (re[1]) + a2 * static_cast<float> (re[2]) + a3 * static_cast<float> (re[3]);
        delay = (scale * aw + (af * flutter + static_cast<float> (re[0]) * aw * scale + centre)) * sampleRate / 1000.0f;
        delay = delay > 0.0f ? (delay < highestDelay ? delay : highestDelay) : 0.0f;

        for (int p = 0; p < 4; ++p)
        {
            // r holds the new real part back because the next line still needs the old one.
            const double r = re[p] * sr[p] - im[p] * si[p];
            im[p] = im[p] * sr[p] + re[p] * si[p];
            re[p] = r;
        }

        auto delayInt = static_cast<int> (std::floor (delay));
        float frac = delay - static_cast<float> (delayInt);
        // From a delay of 1 on, the taps move one sample newer so that the read point lies between
        // the middle two: 350.25 becomes delayInt 349 and frac 1.25. Below 1 there is no newer
        // sample to use.
        if (delayInt >= 1)
        {
            frac += 1.0f;
            delayInt -= 1;
        }

        // Written before the read, so a delay of 0 returns the current sample.
        data[write] = samples[i];
        // Positions run backwards, so higher indices hold older samples. Adding ringSize - 1 under
        // the mask steps back by one without going negative.
        write = (write + ringSize - 1) & ringMask;

        const int index = read + delayInt;
        const float x0 = data[index & ringMask];
        const float x1 = data[(index + 1) & ringMask];
        const float x2 = data[(index + 2) & ringMask];
        const float x3 = data[(index + 3) & ringMask];
        const float d1 = frac - 1.0f, d2 = frac - 2.0f, d3 = frac - 3.0f;
        // Cubic Lagrange interpolation through the four taps: frac = 0 returns x0 and frac = 1
        // returns x1.
        samples[i] = x0 * (-d1 * d2 * d3 / 6.0f) + frac * (x1 * d2 * d3 * 0.5f - x2 * d1 * d3 * 0.5f + x3 * d1 * d2 / 6.0f);
        read = (read + ringSize - 1) & ringMask;

        // The phases advance exactly as a per-sample float accumulator (here, so their
        // additions overlap the rest of the loop).
        for (int p = 0; p < 4; ++p)
            phase[p] += increment[p];
    }
    for (int p = 0; p < 4; ++p)
        phases[p] = phase[p];
    wowGlide = wow;
    flutterGlide = flutterAmount;
    writePos = write;
    readPos = read;
    lastDelay = delay;

    // Wrapping once per block keeps the float phases small, so that adding an increment does not
    // lose precision.
    for (auto& p : phases)
        if (p >= twoPi)
            p = std::fmod (p, twoPi);
    return true;
}
