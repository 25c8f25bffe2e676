/*
 * Measures a second-order filter's response and follows its moving cutoff, its history and its
 * handling of blocks. The tests make a stream with sine(), feed it block by block through run(),
 * which collects channel 0, and compare the energy of input and output with gainDb(). A filter
 * keeps its history and its cutoff glide from one process call to the next, so most tests call
 * prepare, then snapCutoff, and only then stream audio. Others skip a step on purpose, or read the
 * coefficients and history fields directly.
 */
#include "shared/dsp/ButterworthFilter.h"
#include "PortSizedBuffer.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Takes each phase from the sample index instead of adding up steps, so rounding does not build up
// over a long stream. At 1000 Hz and a rate of 48000 a period is 48 samples, with the first peak
// at index 12.
std::vector<float> sine (double hz, double rate, size_t length)
{
    std::vector<float> v (length);
    for (size_t i = 0; i < length; ++i)
        v[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
    return v;
}

/** Runs a stream through the filter in blocks at a fixed cutoff. */
std::vector<float> run (ButterworthFilter& filter, const std::vector<float>& in, float cutoff, int block = 64)
{
    std::vector<float> out (in.size());
    // Holds 128 samples, so a block size above 128 would read past its end. The filter's history
    // lives in the filter, not here.
    PortSizedBuffer buffer;
    for (size_t start = 0; start < in.size(); start += (size_t) block)
    {
        // The last block takes what is left: 128 samples in blocks of 50 go as 50, 50 and 28.
        const int n = (int) juce::jmin ((size_t) block, in.size() - start);
        const float* channels[] = { in.data() + start };
        // False asks for the gliding cutoff. A prepared filter not yet snapped to this value would
        // still be moving towards it during the first blocks.
        filter.process (channels, buffer, n, false, cutoff);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.begin() + (long) start);
    }
    return out;
}

// Skips the first half, where the filter is still settling, and compares sums of squares, hence 10
// and not 20 times the logarithm. Half the energy gives 10 * log10(0.5) = -3.01. The second half
// of the input must not be silent, or the division has a zero below it.
double gainDb (const std::vector<float>& in, const std::vector<float>& out)
{
    double a = 0.0, b = 0.0;
    for (size_t i = in.size() / 2; i < in.size(); ++i)
    {
        a += (double) in[i] * in[i];
        b += (double) out[i] * out[i];
    }
    return 10.0 * std::log10 (b / a);
}

// One parameter set; type 0 is the low-pass and 1 the high-pass.
struct Response
{
    int type;
    double rate;
    float cutoff;
};

struct ButterworthResponse : ::testing::TestWithParam<Response>
{
};
} // namespace

TEST_P (ButterworthResponse, IsThreeDecibelsDownAtTheCutoffAndPassesItsBand)
{
    const auto p = GetParam();
    ButterworthFilter filter (p.type);
    filter.prepare (p.rate);
    filter.snapCutoff (p.cutoff);

    // One second of samples, so the measured half second holds whole periods at the cutoff: 125 of
    // them at 250 Hz.
    const auto length = (size_t) p.rate;
    const auto atCutoff = sine (p.cutoff, p.rate, length);
    // -3.01 dB is half the power, which a Butterworth response has at its cutoff whatever the type
    // or rate.
    EXPECT_NEAR (gainDb (atCutoff, run (filter, atCutoff, p.cutoff)), -3.01, 0.05);

    // A decade into the pass band is flat, a decade into the stop band 40 dB down.
    const double pass = p.type == ButterworthFilter::lowPass ? p.cutoff / 10.0 : juce::jmin (p.cutoff * 10.0, p.rate * 0.45);
    // The cap keeps the test tone under half the rate. For 8000 Hz at 96000 a decade up would be
    // 80000 Hz, so the tone goes to 43200 Hz instead.
    const double stop = p.type == ButterworthFilter::lowPass ? juce::jmin (p.cutoff * 10.0, p.rate * 0.45) : p.cutoff / 10.0;
    // Each measurement starts without the history the previous sine left behind.
    filter.clearState();
    const auto passBand = sine (pass, p.rate, length);
    EXPECT_NEAR (gainDb (passBand, run (filter, passBand, p.cutoff)), 0.0, 0.1);
    filter.clearState();
    const auto stopBand = sine (stop, p.rate, length);
    // The capped tone lies only 5.4 times above its cutoff, less than a decade, and must meet this
    // bound too.
    EXPECT_LT (gainDb (stopBand, run (filter, stopBand, p.cutoff)), -20.0);
}

// The cutoffs run from about 0.001 to 0.083 of the rate, with each type tried at all three rates.
INSTANTIATE_TEST_SUITE_P (TypesRatesCutoffs, ButterworthResponse,
                          ::testing::Values (Response { 0, 48000.0, 1000.0f }, Response { 1, 48000.0, 1000.0f },
                                             Response { 0, 44100.0, 250.0f }, Response { 1, 44100.0, 250.0f },
                                             Response { 0, 96000.0, 8000.0f }, Response { 1, 96000.0, 100.0f }));

TEST (ButterworthFilter, DcGainIsOneForLowPassAndZeroForHighPass)
{
    for (int type : { 0, 1 })
    {
        ButterworthFilter filter (type);
        filter.prepare (48000.0);
        filter.snapCutoff (500.0f);
        // A second of constant 1.0 lets the transient die away, so the last sample is the DC gain
        // itself.
        const auto out = run (filter, std::vector<float> (48000, 1.0f), 500.0f);
        EXPECT_NEAR (out.back(), type == 0 ? 1.0f : 0.0f, 1e-5f);
        // At DC the gain is (b0 + b1 + b2) / (1 + a1 + a2). Unity therefore needs equal sums, and
        // a high-pass needs a numerator of zero.
        EXPECT_NEAR (filter.b0 + filter.b1 + filter.b2, type == 0 ? 1.0 + filter.a1 + filter.a2 : 0.0, 1e-12);
    }
}

TEST (ButterworthFilter, BeforePrepareRunsAt44100AndTakesACutoffAtOnce)
{
    ButterworthFilter filter (ButterworthFilter::lowPass);
    EXPECT_EQ (filter.sampleRate, 44100.0f);
    const auto in = sine (1000.0, 44100.0, 44100);
    // Nothing was snapped beforehand, so the first process call has to adopt 1000 Hz by itself.
    EXPECT_NEAR (gainDb (in, run (filter, in, 1000.0f)), -3.01, 0.05);
    EXPECT_EQ (filter.getCurrentCutoff(), 1000.0f);
}

TEST (ButterworthFilter, CutoffGlidesOneStepPerCallOver480CallsAt48k)
{
    ButterworthFilter filter (ButterworthFilter::lowPass);
    filter.prepare (48000.0);
    filter.snapCutoff (100.0f);
    PortSizedBuffer buffer;
    // Input and output share the cleared buffer, so with no history in the filter each call is fed
    // zeros and only the cutoff moves.
    const float* silence[] = { buffer.getReadPointer (0) };

    std::vector<float> values;
    for (int call = 0; call < 480; ++call)
    {
        filter.process (silence, buffer, 64, false, 1000.0f);
        values.push_back (filter.getCurrentCutoff());
    }
    // A step is (1000 - 100) / 480 = 1.875 Hz and is taken per call, not per sample, so the first
    // call ends at 101.875.
    EXPECT_NEAR (values[0], 100.0f + 900.0f / 480.0f, 1e-3f);
    EXPECT_LT (values[478], 1000.0f);
    EXPECT_EQ (values[479], 1000.0f); // the last step lands exactly

    // The same target again (or one within float tolerance) changes nothing; a new
    // target restarts from where the glide stands, with the full length.
    filter.snapCutoff (100.0f);
    // Were the neighbouring float taken as a new target, each call would restart the glide over
    // the remaining distance, reaching only about 269 Hz after 100 calls instead of 287.5.
    for (int call = 0; call < 100; ++call)
        filter.process (silence, buffer, 64, false, call % 2 == 0 ? 1000.0f : std::nextafter (1000.0f, 2000.0f));
    EXPECT_NEAR (filter.getCurrentCutoff(), 100.0f + 100.0f * 900.0f / 480.0f, 0.01f);

    const float reached = filter.getCurrentCutoff();
    // From 287.5 the new step is (2000 - 287.5) / 480, about 3.57 Hz.
    filter.process (silence, buffer, 64, false, 2000.0f);
    EXPECT_NEAR (filter.getCurrentCutoff(), reached + (2000.0f - reached) / 480.0f, 1e-3f);

    // An immediate cutoff leaves the glide alone.
    const float before = filter.getCurrentCutoff();
    filter.process (silence, buffer, 64, true, 50.0f);
    EXPECT_EQ (filter.getCurrentCutoff(), before);
}

TEST (ButterworthFilter, EmptyBlockAdvancesTheGlideAndKeepsTheHistory)
{
    ButterworthFilter filter (ButterworthFilter::highPass);
    filter.prepare (48000.0);
    filter.snapCutoff (100.0f);
    // Leaves non-zero history behind, so that a reset by the empty block would show.
    run (filter, sine (50.0, 48000.0, 100), 100.0f);
    const double x1 = filter.x1, y1 = filter.y1;

    PortSizedBuffer buffer;
    const float* in[] = { buffer.getReadPointer (0) };
    // The glide counts calls, so zero samples still move it by (580 - 100) / 480 = 1 Hz.
    filter.process (in, buffer, 0, false, 580.0f);
    EXPECT_NEAR (filter.getCurrentCutoff(), 101.0f, 1e-4f);
    EXPECT_EQ (filter.x1, x1);
    EXPECT_EQ (filter.y1, y1);
    // The buffer's constructor set this flag and JUCE drops it on write access, so the filter must
    // ask for write access even when there is nothing to write.
    EXPECT_FALSE (buffer.hasBeenCleared());
}

TEST (ButterworthFilter, InPlaceAndSplitBlocksGiveTheSameSamples)
{
    const auto in = sine (440.0, 48000.0, 128);
    ButterworthFilter whole (1), split (1), inPlace (1);
    for (auto* f : { &whole, &split, &inPlace })
    {
        f->prepare (48000.0);
        f->snapCutoff (300.0f);
    }

    const auto reference = run (whole, in, 300.0f, 128);
    // Exact equality: the history has to carry over the joins at samples 50 and 100 without any
    // rounding difference.
    EXPECT_EQ (run (split, in, 300.0f, 50), reference);

    PortSizedBuffer buffer;
    std::copy (in.begin(), in.end(), buffer.getWritePointer (0));
    // Points at the samples that process overwrites, so each input must be read before its output
    // is stored.
    const float* self[] = { buffer.getReadPointer (0) };
    inPlace.process (self, buffer, 128, false, 300.0f);
    EXPECT_EQ (std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 128), reference);
}

TEST (ButterworthFilter, CutoffsBeyondNyquistDesignJustBelowIt)
{
    // A 20 kHz cut at a 32 kHz rate filters as at 0.49 x 32 kHz.
    ButterworthFilter beyond (ButterworthFilter::lowPass), limit (ButterworthFilter::lowPass);
    beyond.prepare (32000.0);
    limit.prepare (32000.0);
    beyond.snapCutoff (20000.0f);
    limit.snapCutoff (0.49f * 32000.0f);
    // 15 kHz lies close to the 15680 Hz limit, where a different cutoff would change the samples.
    const auto in = sine (15000.0, 32000.0, 3200);
    EXPECT_EQ (run (beyond, in, 20000.0f), run (limit, in, 0.49f * 32000.0f));
}

TEST (ButterworthFilter, StaysStableForCutoffsAtOrBeyondNyquistAndAtOrBelowZero)
{
    // 16000 is exactly half the rate used here. NaN fails every ordinary comparison, so a plain
    // range check need not catch it.
    const float cutoffs[] = { 16000.0f, 20000.0f, 1e9f, 0.0f, -100.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity() };
    for (int type : { 0, 1 })
        for (float cutoff : cutoffs)
            for (bool immediate : { false, true })
            {
                ButterworthFilter filter (type);
                filter.prepare (32000.0);
                filter.snapCutoff (1000.0f);
                const auto in = sine (1000.0, 32000.0, 32000);
                std::vector<float> out (in.size());
                PortSizedBuffer buffer;

                // Armed after the vectors, the filter and the buffer exist, so only the processing
                // loop is counted and it must not allocate.
                AllocationCounter::ScopedArm arm;
                // 32000 is a multiple of 64, so there is no shorter last block to handle.
                for (size_t start = 0; start < in.size(); start += 64)
                {
                    const float* channels[] = { in.data() + start };
                    filter.process (channels, buffer, 64, immediate, cutoff);
                    for (int i = 0; i < 64; ++i)
                        // Gliding a cut far down leaves a slow transient, but nothing runs away.
                        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::abs (buffer.getSample (0, i)) < 10.0f)
                            << type << " " << cutoff << " " << start;
                }
                EXPECT_EQ (arm.count(), 0u);
            }
}
