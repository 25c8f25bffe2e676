/*
 * Checks that a Delay returns its input a whole number of samples later, passes audio through when
 * there is no delay to apply, and changes its delay while running without allocating. Tests set
 * delayTime and disabled, call prepare, then push a stream through process block by block; later
 * changes go through setDelayTimeAsync. History carries over from block to block, so the block
 * size must not show in the output.
 */
#include "engine/graph/Delay.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
// The fields are set before prepare so that it sees them. A time of zero or less is stored as 0
// and also marks the line disabled; a test that wants only the zero delay has to set delayTime
// itself.
void prepareLine (Delay& line, double rate, juce::uint32 maxBlock, juce::uint32 channels = 1, float time = 0.005f)
{
    line.delayTime = time > 0.0f ? time : 0.0f;
    line.disabled = time <= 0.0f;
    line.prepare ({ rate, maxBlock, channels });
}

/** Feeds a stream through the line in blocks; returns the output stream. */
std::vector<float> run (Delay& line, const std::vector<float>& input, int blockSize)
{
    std::vector<float> output (input);
    for (size_t start = 0; start < output.size(); start += static_cast<size_t> (blockSize))
    {
        // The last block may be shorter: 4096 samples in blocks of 1000 end with one of 96.
        const auto n = juce::jmin (static_cast<size_t> (blockSize), output.size() - start);
        float* channels[] = { output.data() + start };
        juce::dsp::AudioBlock<float> block (channels, 1, n);
        line.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    return output;
}

std::vector<float> impulseAt (size_t position, size_t length)
{
    std::vector<float> v (length, 0.0f);
    v[position] = 1.0f;
    return v;
}

// The first of equal maxima wins, so a silent stream also gives index 0.
size_t peakIndex (const std::vector<float>& v)
{
    return static_cast<size_t> (std::max_element (v.begin(), v.end()) - v.begin());
}
} // namespace

TEST (Delay, LagInSamplesAtCommonRates)
{
    // The single-precision 5 ms is slightly below 0.005, so the products truncate.
    const std::pair<double, int> cases[] = { { 44100.0, 220 }, { 48000.0, 239 }, { 96000.0, 479 } };
    // At 48000 Hz the product is just under 240 and truncates to 239; at 44100 Hz it is just under
    // 220.5 and gives 220.
    for (const auto& [rate, expected] : cases)
    {
        Delay line;
        prepareLine (line, rate, 64);
        EXPECT_EQ (line.getDelaySamples(), expected) << rate;
        const auto out = run (line, impulseAt (0, 1024), 64);
        EXPECT_EQ (peakIndex (out), static_cast<size_t> (expected)) << rate;
    }
}

TEST (Delay, ImpulseLeavesInTheFourthBlock)
{
    Delay line;
    prepareLine (line, 44100.0, 64);
    const auto out = run (line, impulseAt (0, 512), 64);
    EXPECT_EQ (peakIndex (out), 3u * 64u + 28u);
    EXPECT_FLOAT_EQ (out[220], 1.0f);
}

TEST (Delay, ZeroDelayAndDisabledPassBlocksUnchanged)
{
    std::vector<float> ramp (300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i);

    Delay zero;
    zero.delayTime = 0.0f;
    zero.prepare ({ 44100.0, 64, 1 });
    EXPECT_EQ (run (zero, ramp, 64), ramp);

    Delay off;
    prepareLine (off, 44100.0, 64, 1, 0.0f);
    EXPECT_EQ (run (off, ramp, 64), ramp);
}

TEST (Delay, ResetSilencesTheHistory)
{
    Delay line;
    prepareLine (line, 44100.0, 64);
    // Fills the history with ones, so any sample that survives the reset would show up as a 1
    // among the first 220 outputs.
    run (line, std::vector<float> (512, 1.0f), 64);
    line.reset();
    const auto out = run (line, std::vector<float> (512, 1.0f), 64);
    for (int i = 0; i < 220; ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], 0.0f) << i;
    EXPECT_EQ (out[220], 1.0f);
}

TEST (Delay, BlocksLongerThanPreparedAreProcessedInPieces)
{
    Delay line;
    prepareLine (line, 44100.0, 64);
    // Longer than the whole ring (220 + 64): the lag must still be exact.
    const auto out = run (line, impulseAt (5, 4096), 1000);
    EXPECT_EQ (peakIndex (out), 225u);
    EXPECT_FLOAT_EQ (out[225], 1.0f);
}

TEST (Delay, ProcessingBeforePrepareOrWithEmptyBlocksChangesNothing)
{
    std::vector<float> v { 1.0f, 2.0f, 3.0f };
    Delay unprepared;
    EXPECT_EQ (run (unprepared, v, 3), v);

    Delay line;
    prepareLine (line, 44100.0, 64);
    float* none[] = { v.data() };
    juce::dsp::AudioBlock<float> empty (none, 1, 0);
    line.process (juce::dsp::ProcessContextReplacing<float> (empty));
    EXPECT_EQ (v[0], 1.0f);
}

TEST (Delay, ExtraChannelsOfABlockPassUnchanged)
{
    Delay line;
    prepareLine (line, 44100.0, 64, 1);
    std::vector<float> left (64, 1.0f), right (64, 1.0f);
    float* channels[] = { left.data(), right.data() };
    juce::dsp::AudioBlock<float> block (channels, 2, 64);
    line.process (juce::dsp::ProcessContextReplacing<float> (block));
    // Only one channel was prepared: the left one starts with the silent history, the right one
    // keeps its input.
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (right[0], 1.0f);
}

TEST (Delay, RunTimeDelayChangesNeedNoReallocation)
{
    Delay line;
    line.delayTime = 0.0f;
    line.disabled = true;
    line.maximumDelayTime = 0.005f;
    line.prepare ({ 48000.0, 64, 1 });

    // The line was prepared disabled with no delay, so the lag seen below also proves that a
    // positive time switches it on. The room comes from maximumDelayTime, which has to be set
    // before prepare.
    line.setDelayTimeAsync (0.005f);
    auto stream = impulseAt (0, 1024);
    {
        AllocationCounter::ScopedArm arm;
        // The loop is written out because run copies its input into a new vector, which the armed
        // counter would see.
        for (size_t start = 0; start < stream.size(); start += 64)
        {
            float* channels[] = { stream.data() + start };
            juce::dsp::AudioBlock<float> block (channels, 1, 64);
            line.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        EXPECT_EQ (arm.count(), 0u);
    }
    EXPECT_EQ (peakIndex (stream), 239u);

    // Longer than the prepared maximum: clamped, still inside the ring.
    line.setDelayTimeAsync (1.0f);
    EXPECT_EQ (peakIndex (run (line, impulseAt (0, 1024), 64)), 239u);

    line.setDelayTimeAsync (0.0f);
    const auto passed = run (line, impulseAt (3, 64), 64);
    EXPECT_EQ (peakIndex (passed), 3u);
}
