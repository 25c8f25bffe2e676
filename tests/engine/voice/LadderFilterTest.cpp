/*
 * Checks a resonant ladder filter by its measured response, against a plainly written reference
 * ladder, and by comparing its portable and wide (AVX2/FMA) paths. A core has to be prepared at a
 * sample rate and then reset to a starting cutoff before it processes blocks, and its state
 * carries over from block to block. The permission for the wide path is global and counts when a
 * core is prepared, so tests set it before preparing and put it back afterwards. Comparisons
 * between paths or with the reference allow a small rounding difference, while a core run beside
 * others must equal the same core run alone exactly.
 */
#include "engine/voice/LadderFilter.h"
#include "shared/dsp/CpuFeatures.h"
#include "support/AllocationCounter.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using orvdsp::LadderFilter;
constexpr double rate = 48000.0;

// Runs a signal through the core in blocks of up to 64 samples and joins the results; 100 samples
// would go as 64 and 36. The core is not reset, so a second call carries on where the first one
// stopped. An envelope must be at least as long as the input, because both pointers advance
// together.
std::vector<float> filter (LadderFilter& core, const std::vector<float>& in, const LadderFilter::Control& control,
                           const std::vector<float>* envelope = nullptr)
{
    orv::AudioBuffer out;
    std::vector<float> result;
    for (size_t done = 0; done < in.size(); done += 64)
    {
        const int n = (int) std::min<size_t> (64, in.size() - done);
        core.process (in.data() + done, out, envelope != nullptr ? envelope->data() + done : nullptr, n, control,
                      envelope != nullptr);
        result.insert (result.end(), out.getReadPointer (0), out.getReadPointer (0) + n);
    }
    return result;
}

std::vector<float> sine (double hz, int n, float amplitude = 0.5f)
{
    std::vector<float> x ((size_t) n);
    // The phase is computed afresh from the index in double precision, so no error builds up along
    // the signal.
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
    return x;
}

// Measures the steady gain for a sine: output energy over input energy, in decibels. A new core
// for each call keeps the measurements independent of each other.
double gainDb (int mode, float resonance, float cutoff, double hz)
{
    LadderFilter core;
    core.prepare (rate);
    // Starting at the measured cutoff means there is no glide during the measurement.
    core.reset (cutoff);
    core.dcFix = true;
    // A small amplitude keeps the saturation in the feedback close to linear, so the figure
    // describes the filter and not its distortion.
    const auto in = sine (hz, 24000, 0.05f);
    const auto out = filter (core, in, { resonance, cutoff, mode });
    double sumIn = 0.0, sumOut = 0.0;
    // The first 12000 samples, a quarter of a second, are left out so that the start-up transient
    // does not count.
    for (size_t i = 12000; i < in.size(); ++i)
    {
        sumIn += (double) in[i] * in[i];
        sumOut += (double) out[i] * out[i];
    }
    // Energies are already squared, so the factor is 10, not 20.
    return 10.0 * std::log10 (sumOut / sumIn);
}

TEST (LadderFilter, PassesAConstantUnchangedAtZeroResonanceWithoutDcFix)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (2000.0f);
    core.dcFix = false;
    // At zero resonance nothing is fed back, and 0.2 s is ample for the stages to settle on the
    // input.
    const auto out = filter (core, std::vector<float> (9600, 0.7f), { 0.0f, 2000.0f, 0 });
    EXPECT_NEAR (out.back(), 0.7f, 1.0e-5f);
}

TEST (LadderFilter, DcFixDrainsAConstantWithATimeConstantOfAboutASixthOfASecond)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (2000.0f);
    // The flag dcFix is left as constructed, so this test also relies on it being on by default.
    const auto out = filter (core, std::vector<float> ((size_t) rate, 1.0f), { 0.0f, 2000.0f, 0 });
    // 48000 / (2 pi) is about 7639 samples. One time constant leaves e^-1 = 0.368 of the constant;
    // the full second is 6.28 of them and leaves about 0.002, under the 0.01 allowed at the end.
    const size_t tau = (size_t) (rate / (2.0 * juce::MathConstants<double>::pi));
    EXPECT_NEAR (out[tau], std::exp (-1.0), 0.03);
    EXPECT_LT (std::abs (out.back()), 0.01f);
}

TEST (LadderFilter, ResonanceCompensationFollowsTheCutoff)
{
    // 4.01 is the feedback gain at full resonance before compensation, as in the plain ladder
    // below. The factor is about 1.04 at 1 kHz and rises to 1.227 at the upper cutoff.
    EXPECT_NEAR (4.01f * LadderFilter::compensation (1000.0f), 4.171f, 0.002f);
    EXPECT_NEAR (LadderFilter::compensation (12428.848f), 1.227f, 0.002f);
}

TEST (LadderFilter, ModesShapeTheResponseAroundTheCutoff)
{
    constexpr float fc = 1000.0f;
    // Low-pass: flat below, falling above.
    EXPECT_NEAR (gainDb (0, 0.0f, fc, 100.0), 0.0, 1.0);
    // Three octaves above the cutoff two one-pole stages lose about 36 dB, so 25 leaves room for
    // the tuning.
    EXPECT_LT (gainDb (0, 0.0f, fc, 8000.0), -25.0);
    // High-pass: the mirror image.
    EXPECT_LT (gainDb (2, 0.0f, fc, 100.0), -25.0);
    EXPECT_NEAR (gainDb (2, 0.0f, fc, 10000.0), 0.0, 1.5);
    // Band-pass: strongest near the cutoff.
    const double centre = gainDb (1, 0.0f, fc, 700.0);
    // Compared with points a decade to either side, so a flat or one-sided response would fail.
    EXPECT_GT (centre, gainDb (1, 0.0f, fc, 70.0) + 10.0);
    EXPECT_GT (centre, gainDb (1, 0.0f, fc, 7000.0) + 10.0);
}

TEST (LadderFilter, ResonanceRaisesAPeakNearTheCutoff)
{
    constexpr float fc = 1000.0f;
    double best = -100.0, bestHz = 0.0;
    // Steps of 5 percent give 33 probes, from 400 Hz to about 1906 Hz.
    for (double hz = 400.0; hz < 2000.0; hz *= 1.05)
    {
        const double g = gainDb (0, 0.9f, fc, hz);
        if (g > best)
        {
            best = g;
            bestHz = hz;
        }
    }
    // The same frequency without resonance is the yardstick, so the rise is due to the feedback
    // alone.
    EXPECT_GT (best, gainDb (0, 0.0f, fc, bestHz) + 6.0);
    // A maximum at the first probe would mean a falling slope, not a peak.
    EXPECT_GT (bestHz, 400.0);
    EXPECT_LT (bestHz, 1600.0);
}

TEST (LadderFilter, ACutoffJumpGlidesOverSixMilliseconds)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (100.0f);
    orv::AudioBuffer out;
    const std::vector<float> in (64, 0.0f);
    // Silence at zero resonance leaves the stages at rest while the tuning moves, so from here on
    // the two cores differ in their coefficient only.
    core.process (in.data(), out, nullptr, 64, { 0.0f, 5000.0f, 0 }, false);
    // 6 ms at two steps per sample is 288 samples: after 64 the coefficient is not there yet.
    LadderFilter settled;
    settled.prepare (rate);
    settled.reset (5000.0f);
    const auto step = std::vector<float> (64, 1.0f);
    const auto a = filter (core, step, { 0.0f, 5000.0f, 0 });
    const auto b = filter (settled, step, { 0.0f, 5000.0f, 0 });
    // By sample 10 of the step the gliding core has done 74 of its 288 samples, about a quarter of
    // the way, so it must rise more slowly than the settled one.
    EXPECT_LT (a[10], b[10] * 0.9f);
}

TEST (LadderFilter, StaysFiniteAtTheCorners)
{
    // The fixed seed makes each run see the same noise, which spans -2 to 2.
    juce::Random random (3);
    std::vector<float> noise (4800);
    for (auto& v : noise)
        v = random.nextFloat() * 4.0f - 2.0f;
    for (int mode = 0; mode < 3; ++mode)
        for (float resonance : { 0.0f, 1.0f })
            for (float cutoff : { 6.0f, 12428.848f })
                for (bool fix : { false, true })
                {
                    LadderFilter core;
                    core.prepare (44100.0);
                    // The start lies above the highest cutoff tested, so the tuning glides down
                    // through the range.
                    core.reset (20000.0f);
                    core.dcFix = fix;
                    // The noise is its own envelope, which therefore also goes negative and beyond
                    // 1.
                    const auto out = filter (core, noise, { resonance, cutoff, mode }, &noise);
                    EXPECT_TRUE (SignalMeasures::allFinite (out));
                    EXPECT_LT (SignalMeasures::peak (out), 100.0f);
                }
}

TEST (LadderFilter, ProcessesWithoutAllocating)
{
    LadderFilter core;
    core.prepare (rate);
    core.reset (500.0f);
    orv::AudioBuffer out;
    std::vector<float> in (128, 0.3f);
    // Armed before the first call, with the output buffer not yet sized, so whatever that call
    // does to the buffer is counted too.
    AllocationCounter::ScopedArm arm;
    for (int i = 0; i < 100; ++i)
        core.process (in.data(), out, in.data(), 128, { 0.5f, 800.0f, 1 }, true);
    EXPECT_EQ (arm.count(), 0u);
}
} // namespace

namespace
{
/** The ladder as first written, at any rate: each pass in its plain order (the input
    stage, four one-pole stages, the feedback from the mean of the old and new last
    stage), without the filter's regrouping for a shorter latency chain. */
struct PlainLadder
{
    // The cutoff mapping and the compensation are taken from the filter itself, so a comparison
    // tests the recursion and not those curves. The DC tracker moves by 2 pi / rate per sample, a
    // time constant of about 0.16 s.
    PlainLadder (const LadderFilter& shape, double sampleRate, float cutoff, bool fix)
        : core (shape), dcFix (fix), dcCoefficient (6.2831855f / (float) sampleRate)
    {
        // The tuning advances once per pass and there are two passes per sample, hence twice the
        // rate for the same 6 ms.
        tuning.reset (2.0 * sampleRate, 0.006);
        tuning.setCurrentAndTargetValue (core.tune (cutoff));
    }

    // A Padé form of tanh. It reaches exactly 1 at a = 3 (3 * 36 / 108) and is not clamped, so it
    // keeps rising beyond that.
    static double saturate (double a) { return a * (a * a + 27.0) / (9.0 * a * a + 27.0); }

    // The state stays in the members, so consecutive calls continue one signal, as with the
    // filter.
    std::vector<float> run (const std::vector<float>& in, const LadderFilter::Control& control)
    {
        // Weights of the stage input and the four stages, one row per mode. Low-pass is the second
        // stage, band-pass is twice the first minus the second, and high-pass is the input minus
        // twice the first plus the second. The third and fourth stages serve only the feedback.
        static constexpr double taps[3][5] = { { 0, 0, 1, 0, 0 }, { 0, 2, -2, 0, 0 }, { 1, -2, 1, 0, 0 } };
        const auto& a = taps[control.mode];
        const double gain = (double) ((float) (4.01 * (double) control.resonance) * LadderFilter::compensation (control.cutoff));
        // With the DC fix the feedback offset is 0 up to a resonance of 0.7 and grows to 0.1 at 1;
        // 0.85 gives 0.05. Without the fix it is 0.1 throughout.
        const double offset = dcFix ? std::clamp ((control.resonance - 0.7f) / 0.3f, 0.0f, 1.0f) * 0.1f : 0.1f;
        std::vector<float> out;
        for (size_t done = 0; done < in.size(); done += 64)
        {
            // Set once per 64 samples, like the filter's blocks. Setting an unchanged target again
            // does not restart the ramp.
            tuning.setTargetValue (core.tune (control.cutoff));
            for (size_t i = done; i < std::min (in.size(), done + 64); ++i)
            {
                const double x = in[i];
                float passes[2];
                // Both passes see the same input sample, which runs the ladder at twice the sample
                // rate.
                for (auto& pass : passes)
                {
                    const double t = tuning.getNextValue();
                    // The feedback comes from the previous pass. Half of the input is added inside
                    // the feedback term, so the passband loses less level as the resonance rises.
                    const double u0 = (0.5 * x - fb) * gain + x;
                    y1 += t * (saturate (5.0e-5 * u0) - saturate (5.0e-5 * y1));
                    // Near zero the saturation has a slope of 1, so this is the small-signal step
                    // of the first stage, and the other stages use it as their linear step.
                    const double q = 5.0e-5 * t;
                    // Each stage reads the value its predecessor has just taken in this pass.
                    // Changing the order would add a pass of delay to the loop and shift the
                    // resonance.
                    y2 += q * (y1 - y2);
                    y3 += q * (y2 - y3);
                    // Kept apart from y4 because the feedback needs the mean of the old and the
                    // new value.
                    const double y4new = y4 + q * (y3 - y4);
                    pass = (float) (a[0] * u0 + a[1] * y1 + a[2] * y2 + a[3] * y3 + a[4] * y4new);
                    fb = saturate ((y4 + y4new) * 0.5 - offset);
                    y4 = y4new;
                }
                // Averaging the two passes brings the result back to one value per sample.
                float y = (passes[0] + passes[1]) * 0.5f;
                if (dcFix)
                {
                    // The tracked mean is updated first and subtracted afterwards, so a step
                    // already loses a little on its first sample.
                    dc += (y - dc) * dcCoefficient;
                    y -= dc;
                }
                out.push_back (y);
            }
        }
        return out;
    }

    // Held by reference: the filter has to outlive this object.
    const LadderFilter& core;
    const bool dcFix;
    const float dcCoefficient;
    juce::SmoothedValue<float> tuning;
    double fb = 0.0, y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
    float dc = 0.0f;
};
} // namespace

TEST (LadderFilter, MatchesThePlainlyWrittenLadderFarBelowAudibility)
{
    // Each mode at a steady and at a jumping cutoff, with strong resonance.
    for (int mode = 0; mode < 3; ++mode)
        for (float cutoff : { 300.0f, 4000.0f })
        {
            LadderFilter core;
            core.prepare (rate);
            core.reset (1000.0f);
            core.dcFix = true;
            // The starting cutoff must be the one given to the core's reset, or the two glides
            // would differ.
            PlainLadder reference (core, rate, 1000.0f, true);
            const LadderFilter::Control control { 0.85f, cutoff, mode };

            auto in = sine (110.0, 9600, 0.9f);
            // Adding 0.3 to every seventh sample puts harmonics far above the 110 Hz sine, so high
            // frequencies are compared as well.
            for (size_t i = 0; i < in.size(); i += 7)
                in[i] += 0.3f;
            const auto actual = filter (core, in, control);
            const auto expected = reference.run (in, control);
            double worst = 0.0, peak = 0.0;
            for (size_t i = 0; i < in.size(); ++i)
            {
                worst = std::max (worst, std::abs ((double) actual[i] - expected[i]));
                peak = std::max (peak, std::abs ((double) expected[i]));
            }
            // The bound below is relative to the peak, so it would say nothing about a nearly
            // silent output.
            EXPECT_GT (peak, 0.01) << mode << " " << cutoff;
            EXPECT_LT (worst, 1.0e-6 * peak) << mode << " " << cutoff;
        }
}

TEST (LadderFilter, FourCoresSideBySideEqualEachCoreAlone)
{
    // Different signals per core, a gliding cutoff, envelopes on two of the four.
    LadderFilter together[4], alone[4];
    for (int c = 0; c < 4; ++c)
        for (auto* core : { &together[c], &alone[c] })
        {
            core->prepare (rate);
            core->reset (500.0f);
            // Cores 0 and 2 use the DC fix, so one call has to handle both settings.
            core->dcFix = c % 2 == 0;
        }

    std::vector<float> in[4], envelope (64);
    for (int c = 0; c < 4; ++c)
        in[c] = sine (55.0 * (c + 1), 64, 0.9f - 0.2f * (float) c);
    for (size_t i = 0; i < envelope.size(); ++i)
        envelope[i] = 0.5f + 0.004f * (float) i;
    const bool apply[4] = { true, false, true, false };

    for (int block = 0; block < 60; ++block)
    {
        // The cutoff jumps at block 30 and the mode changes with each block while the state runs
        // on, so switching is covered too.
        const LadderFilter::Control control { 0.9f, block < 30 ? 3000.0f : 150.0f, block % 3 };
        LadderFilter* cores[4] = { &together[0], &together[1], &together[2], &together[3] };
        const float* inputs[4] = { in[0].data(), in[1].data(), in[2].data(), in[3].data() };
        std::vector<float> out[4];
        float* outputs[4];
        const float* envelopes[4];
        for (int c = 0; c < 4; ++c)
        {
            // Sized before its pointer is taken, since the call writes straight into this memory.
            out[c].assign (64, 0.0f);
            outputs[c] = out[c].data();
            // All four get an envelope pointer; the apply flags alone decide whether it is used.
            envelopes[c] = envelope.data();
        }
        LadderFilter::processSideBySide (cores, 4, inputs, outputs, envelopes, apply, 64, control);

        for (int c = 0; c < 4; ++c)
        {
            orv::AudioBuffer single;
            // The same settings for the lone core. The results must be equal to the last bit, so
            // grouping cores may not change the order of rounding.
            alone[c].process (in[c].data(), single, envelope.data(), 64, control, apply[c]);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (out[c][(size_t) i], single.getSample (0, i)) << "core " << c << " block " << block << " sample " << i;
        }
    }
}

namespace
{
/** Runs a test with the wide (AVX2/FMA) path allowed or forbidden for cores prepared in it. */
class LadderFilterOnEachPath : public ::testing::TestWithParam<bool>
{
protected:
    // A skip here keeps the test body from running, but TearDown is still called.
    void SetUp() override
    {
        if (GetParam() && ! orvnn::cpu::hasAvx2Fma())
            GTEST_SKIP() << "no AVX2/FMA on this processor";
        // Has to happen before the body prepares its cores, because that is when the setting
        // counts.
        orvnn::cpu::setWideVectorsAllowed (GetParam());
    }
    // The setting is global, so leaving it forbidden would move later tests to the portable path.
    void TearDown() override { orvnn::cpu::setWideVectorsAllowed (true); }
};
} // namespace

// The filter regroups the plain ladder's arithmetic (and fuses it on the wide path), so
// its rounding differs. The plain and the regrouped forms are both double precision, so
// even where resonance feeds the difference back it stays many orders below audibility:
// we hold every case to 80 dB below full scale (1e-4), at every rate, mode and corner.
TEST_P (LadderFilterOnEachPath, MatchesThePlainLadderWithin80DbAtEveryRateAndCorner)
{
    struct Signal
    {
        const char* name;
        std::function<float (int, double)> at;
    };
    // Silence is a real case: without the DC fix the offset of 0.1 in the feedback drives the
    // ladder even with no input, as soon as there is resonance. At 48 kHz the sweep's frequency at
    // sample i is 30 + 4 i, so it ends near 19.2 kHz.
    const Signal signals[] = {
        { "silence", [] (int, double) { return 0.0f; } },
        { "full-scale square", [] (int i, double r) { return std::fmod (110.0 * i / r, 1.0) < 0.5 ? 1.0f : -1.0f; } },
        { "bench sine", [] (int i, double) { return std::sin (0.07f * (float) i) * 0.5f; } },
        { "full-scale sweep", [] (int i, double r) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * (30.0 + 2.0 * i * 48000.0 / r) * i / r); } },
    };

    // These loops make 648 cases on each path.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& signal : signals)
            for (int mode = 0; mode < 3; ++mode)
                for (float resonance : { 0.0f, 0.85f, 1.0f })
                    for (float cutoff : { 6.0f, 1000.0f, 12428.848f })
                        for (bool fix : { true, false })
                        {
                            std::vector<float> in (4800);
                            for (int i = 0; i < (int) in.size(); ++i)
                                in[(size_t) i] = signal.at (i, sampleRate);

                            LadderFilter core;
                            core.prepare (sampleRate);
                            // None of the cutoffs tested is 500, so each case begins with a glide.
                            core.reset (500.0f);
                            core.dcFix = fix;
                            PlainLadder plain (core, sampleRate, 500.0f, fix);
                            const LadderFilter::Control control { resonance, cutoff, mode };
                            const auto actual = filter (core, in, control);
                            const auto expected = plain.run (in, control);

                            // Checked first because std::max keeps its first argument when the
                            // second is NaN, so a NaN in the output would not show in the worst
                            // difference.
                            ASSERT_TRUE (SignalMeasures::allFinite (actual));
                            double worst = 0.0;
                            for (size_t i = 0; i < in.size(); ++i)
                                worst = std::max (worst, std::abs ((double) actual[i] - expected[i]));
                            EXPECT_LT (worst, 1.0e-4) << signal.name << " at " << sampleRate << " Hz, mode " << mode
                                                      << ", resonance " << resonance << ", cutoff " << cutoff << ", dcFix " << fix;
                        }
}

TEST (LadderFilter, WidePathMatchesThePortablePathWithin80Db)
{
    if (! orvnn::cpu::hasAvx2Fma())
        GTEST_SKIP() << "no AVX2/FMA on this processor";

    // Four cores side by side, as the voice filter runs them, on both paths.
    auto run = [] (bool wideAllowed, int mode, float resonance) {
        // The setting needs to hold only while the cores are prepared. It is allowed again
        // straight afterwards, and the cores stay on the path they were given.
        orvnn::cpu::setWideVectorsAllowed (wideAllowed);
        LadderFilter cores[4];
        for (auto& core : cores)
        {
            core.prepare (rate);
            core.reset (800.0f);
        }
        orvnn::cpu::setWideVectorsAllowed (true);
        std::vector<float> out[4];
        std::vector<float> in[4], envelope (64, 0.8f);
        for (int c = 0; c < 4; ++c)
            in[c] = sine (55.0 * (c + 1), 64, 1.0f - 0.25f * (float) c);
        for (int block = 0; block < 150; ++block)
        {
            LadderFilter* list[4] = { &cores[0], &cores[1], &cores[2], &cores[3] };
            const float* inputs[4] = { in[0].data(), in[1].data(), in[2].data(), in[3].data() };
            float block64[4][64];
            float* outputs[4] = { block64[0], block64[1], block64[2], block64[3] };
            const float* envelopes[4] = { envelope.data(), envelope.data(), envelope.data(), envelope.data() };
            const bool apply[4] = { true, false, true, false };
            // The cutoff falls from 2500 to 90 halfway through, so both paths also go through a
            // long downward glide.
            const LadderFilter::Control control { resonance, block < 75 ? 2500.0f : 90.0f, mode };
            LadderFilter::processSideBySide (list, 4, inputs, outputs, envelopes, apply, 64, control);
            for (int c = 0; c < 4; ++c)
                out[c].insert (out[c].end(), block64[c], block64[c] + 64);
        }
        return std::vector<std::vector<float>> (out, out + 4);
    };

    for (int mode = 0; mode < 3; ++mode)
        for (float resonance : { 0.0f, 0.9f, 1.0f })
        {
            const auto wide = run (true, mode, resonance);
            const auto portable = run (false, mode, resonance);
            for (int c = 0; c < 4; ++c)
            {
                // Makes sure there is a signal to compare; two silent outputs would match
                // trivially.
                EXPECT_GT (SignalMeasures::peak (portable[(size_t) c]), 0.01f);
                double worst = 0.0;
                for (size_t i = 0; i < wide[(size_t) c].size(); ++i)
                    worst = std::max (worst, std::abs ((double) wide[(size_t) c][i] - portable[(size_t) c][i]));
                EXPECT_LT (worst, 1.0e-4) << "mode " << mode << ", resonance " << resonance << ", core " << c;
            }
        }
}

// Runs the parameterised tests once per path and ends their names in Wide or Portable.
INSTANTIATE_TEST_SUITE_P (LadderFilter, LadderFilterOnEachPath, ::testing::Values (true, false),
                          [] (const auto& info) { return info.param ? "Wide" : "Portable"; });

// The series are stateless replacements, so held to tight relative bounds up to their
// limits: the first omitted terms, 8/243 a^7 and 8/81 a^5, are under 4e-14 of the value.
TEST (LadderFilter, SeriesMatchThePadeTanhBelowTheirLimits)
{
    // One approximation of the saturation, with the input size up to which it may be used and the
    // relative error allowed there.
    struct Series
    {
        const char* name;
        double (*saturate) (double);
        double limit, bound;
    };
    // Dividing a (a^2 + 27) / (9 a^2 + 27) out gives a - 8/27 a^3 + 8/81 a^5 - 8/243 a^7 and so
    // on. The cubic stops after the second term and the fifth order after the third, so each one's
    // error is led by the next term.
    for (const auto& series : { Series { "fifth order", &LadderFilter::saturateSmall, LadderFilter::smallLimit, 1.0e-13 },
                                Series { "cubic", &LadderFilter::saturateCubic, LadderFilter::cubicLimit, 4.0e-14 } })
    {
        SCOPED_TRACE (series.name);
        // Zero is tested on its own, as the relative error below would divide by it.
        EXPECT_EQ (series.saturate (0.0), 0.0);
        double worst = 0.0;
        // Steps of 1 percent give about 231 points per decade, so tiny inputs are covered as
        // densely as those near the limit. The limit itself is excluded.
        for (double a = 1.0e-12; a < series.limit; a *= 1.01)
            for (double v : { a, -a })
            {
                const double exact = LadderFilter::saturate (v);
                worst = std::max (worst, std::abs (series.saturate (v) - exact) / std::abs (exact));
            }
        EXPECT_LT (worst, series.bound);
    }
}

TEST (LadderFilter, ACoreGivesTheSameOutputWhateverItsNeighboursCarry)
{
    // One core beside three driven far past the series' range must equal itself alone.
    LadderFilter together[4], alone;
    for (auto* core : { &together[0], &together[1], &together[2], &together[3], &alone })
    {
        core->prepare (rate);
        core->reset (700.0f);
    }
    const auto quiet = sine (110.0, 64, 0.5f);
    // If the choice between series and full saturation were made for all four cores together,
    // these loud neighbours would change the rounding of the quiet one.
    const auto huge = sine (70.0, 64, 3000.0f);
    const bool apply[4] = {};
    // Null envelopes go with apply flags that are all false, so no envelope is read.
    const float* envelopes[4] = {};
    for (int block = 0; block < 40; ++block)
    {
        const LadderFilter::Control control { 0.8f, 1500.0f, block % 3 };
        LadderFilter* cores[4] = { &together[0], &together[1], &together[2], &together[3] };
        const float* inputs[4] = { quiet.data(), huge.data(), huge.data(), huge.data() };
        float out[4][64];
        float* outputs[4] = { out[0], out[1], out[2], out[3] };
        LadderFilter::processSideBySide (cores, 4, inputs, outputs, envelopes, apply, 64, control);
        orv::AudioBuffer single;
        alone.process (quiet.data(), single, nullptr, 64, control, false);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (out[0][i], single.getSample (0, i)) << "block " << block << " sample " << i;
    }
}

// The wide path forms the feedback straight from the first stage's input and uses the
// cubic series there, so it rounds differently from the plain ladder; both are double
// precision throughout. On real signals (saws, noise, a saw loud enough to leave the
// series' range) through every mode, resonance 0..1 and a cutoff swept block by block
// (the tuning always gliding), we hold the difference to 1e-6 of the signal's peak
// (about eight float rounding steps) and to 120 dB below its RMS.
TEST (LadderFilter, WidePathMatchesThePlainLadderOnSweptRealSignals)
{
    if (! orvnn::cpu::hasAvx2Fma())
        GTEST_SKIP() << "no AVX2/FMA on this processor";

    struct Signal
    {
        const char* name;
        std::function<float (int)> at;
    };
    juce::Random random (37);
    // Drawn once and captured by reference, so each case gets the same noise. It has to stay alive
    // as long as the signal list.
    std::vector<float> noise (9600);
    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;
    const Signal signals[] = {
        { "saw 55 Hz", [] (int i) { return 2.0f * (float) std::fmod (55.0 * i / rate, 1.0) - 1.0f; } },
        { "saw 220 Hz", [] (int i) { return 0.7f * (2.0f * (float) std::fmod (220.0 * i / rate, 1.0) - 1.0f); } },
        { "noise", [&] (int i) { return noise[(size_t) i]; } },
        { "loud saw", [] (int i) { return 12.0f * (2.0f * (float) std::fmod (82.4 * i / rate, 1.0) - 1.0f); } },
    };

    // 1000 dB stands for no error at all, both here and where an error of zero would be divided
    // by.
    double worstRelative = 0.0, leastDbBelow = 1000.0;
    for (const auto& signal : signals)
        for (int mode = 0; mode < 3; ++mode)
            for (float resonance : { 0.0f, 0.4f, 0.75f, 0.95f, 1.0f })
                for (bool fix : { true, false })
                {
                    std::vector<float> in (noise.size());
                    for (int i = 0; i < (int) in.size(); ++i)
                        in[(size_t) i] = signal.at (i);

                    LadderFilter core;
                    core.prepare (rate);
                    // Without this the test could pass on the portable path and prove nothing
                    // about the wide one.
                    ASSERT_TRUE (orvnn::cpu::useWideVectors());
                    core.reset (200.0f);
                    core.dcFix = fix;
                    PlainLadder plain (core, rate, 200.0f, fix);

                    // Up and down across the whole range, one cutoff a block.
                    std::vector<float> actual, expected;
                    // The length must be a multiple of 64, because each chunk is cut as a full
                    // block; 9600 gives 150 of them.
                    for (size_t done = 0; done < in.size(); done += 64)
                    {
                        const double phase = (double) done / (double) in.size();
                        // The exponent runs from 0 to 1 and back, so the cutoff moves evenly in
                        // octaves: 6 Hz at the start, about 1.3 kHz a quarter of the way in,
                        // 12428.848 Hz in the middle, then down again.
                        const float cutoff = (float) (6.0 * std::pow (12428.848 / 6.0, std::sin (juce::MathConstants<double>::pi * phase)));
                        const LadderFilter::Control control { resonance, cutoff, mode };
                        // One block per call, so the filter and the reference take each new cutoff
                        // at the same sample. It changes long before the 288-sample glide is over.
                        const std::vector<float> chunk (in.begin() + (long) done, in.begin() + (long) done + 64);
                        const auto out = filter (core, chunk, control);
                        const auto reference = plain.run (chunk, control);
                        actual.insert (actual.end(), out.begin(), out.end());
                        expected.insert (expected.end(), reference.begin(), reference.end());
                    }

                    ASSERT_TRUE (SignalMeasures::allFinite (actual));
                    double worst = 0.0, errorEnergy = 0.0;
                    for (size_t i = 0; i < in.size(); ++i)
                    {
                        const double e = (double) actual[i] - expected[i];
                        worst = std::max (worst, std::abs (e));
                        errorEnergy += e * e;
                    }
                    const double signalRms = SignalMeasures::rms (expected);
                    const double errorRms = std::sqrt (errorEnergy / (double) in.size());
                    const double dbBelow = errorRms > 0.0 ? 20.0 * std::log10 (signalRms / errorRms) : 1000.0;
                    // Peaks below 1 count as 1, so quiet outputs are held to 1e-6 absolute and
                    // louder ones in proportion to their peak.
                    worstRelative = std::max (worstRelative, worst / std::max (1.0, (double) SignalMeasures::peak (expected)));
                    leastDbBelow = std::min (leastDbBelow, dbBelow);
                    EXPECT_LT (worst, 1.0e-6 * std::max (1.0, (double) SignalMeasures::peak (expected))) << signal.name << ", mode " << mode << ", resonance " << resonance << ", dcFix " << fix;
                    EXPECT_GT (dbBelow, 120.0) << signal.name << ", mode " << mode << ", resonance " << resonance << ", dcFix " << fix;
                }
    // Puts the worst figures of all cases in the test report; the pass or fail decision was made
    // in the loop.
    RecordProperty ("worstDifferenceOfPeak", std::to_string (worstRelative));
    RecordProperty ("leastDbBelowSignal", std::to_string (leastDbBelow));
}
