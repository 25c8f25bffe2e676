/*
 * Tests the sample ring that carries audio from a writer to a reader, along with its push counter,
 * using a program that draws nothing. Blocks go in through pushSamples and come out through
 * readSamples, which removes what it returns. When a block does not fit, old samples make way for
 * it, so a reader may see gaps but not reordered or mixed data. Ramps of rising whole numbers
 * serve as input, because each value then shows which sample was kept or lost. The last test runs
 * writer and reader on two threads.
 */
#include "ui/visualisers/programs/AudioVisualizerRenderProgram.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
// The ring and counters alone: a program that draws nothing.
class RingProgram : public AudioVisualizerRenderProgram<float>
{
public:
    using AudioVisualizerRenderProgram<float>::AudioVisualizerRenderProgram;

protected:
    bool setupShaderPipeline (juce::OpenGLShaderProgram&) override { return false; }
    void contextCreated() override {}
    void contextClosing() override {}
    void render() override {}
};

std::vector<float> ramp (int first, int count)
{
    std::vector<float> values ((size_t) count);
    std::iota (values.begin(), values.end(), (float) first);
    return values;
}

void push (RingProgram& program, const std::vector<float>& samples)
{
    program.pushSamples ({ samples.data() }, (int) samples.size());
}

std::vector<float> readAll (RingProgram& program)
{
    // The ring holds one sample less than its size, so a buffer of the full size drains it in one
    // read; the result is then cut to the count returned.
    std::vector<float> out ((size_t) program.getFifoSize());
    const int n = program.readSamples ({ out.data() }, (int) out.size());
    out.resize ((size_t) n);
    return out;
}

struct RingCase
{
    const char* name;
    std::vector<std::pair<int, int>> pushes; // (first value, count) of each ramp pushed in turn
    std::vector<float> expected;             // what one read then returns
};
} // namespace

// A 16-sample ring holds at most 15; a block that does not fit drops the oldest samples.
TEST (AudioVisualizerRenderProgram, RingKeepsOrderAndDropsTheOldestSamplesWhenFull)
{
    const RingCase cases[] = {
        { "fits", { { 0, 10 } }, ramp (0, 10) },
        { "fills to capacity", { { 0, 10 }, { 10, 5 } }, ramp (0, 15) },
        // 10 held, 5 free: the 10 oldest go and the whole block is written.
        { "drops as many as the block holds", { { 0, 10 }, { 10, 10 } }, ramp (10, 10) },
        // Fewer held than the block: all of them go.
        { "drops everything held when that is less", { { 0, 5 }, { 5, 12 } }, ramp (5, 12) },
        { "a block of the ring's size keeps its newest 15", { { 0, 20 } }, ramp (5, 15) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RingProgram program (16, 1);

        for (auto [first, count] : c.pushes)
            push (program, ramp (first, count));

        // Checked before reading, since the read empties the ring.
        EXPECT_EQ (program.getNumReady(), (int) c.expected.size());
        EXPECT_EQ (readAll (program), c.expected);
        EXPECT_EQ (program.getNumReady(), 0);
    }
}

TEST (AudioVisualizerRenderProgram, ReadsAndWritesWrapAroundTheRingEnd)
{
    // Twenty rounds move 140 samples through 16 slots, so both positions pass the end several
    // times. Each round reads 4 and then the remaining 3, which also checks that a partial read
    // continues where it stopped.
    RingProgram program (16, 1);
    int next = 0;

    for (int round = 0; round < 20; ++round)
    {
        push (program, ramp (next, 7));
        std::vector<float> out (4);
        ASSERT_EQ (program.readSamples ({ out.data() }, 4), 4);
        EXPECT_EQ (out, ramp (next, 4));
        EXPECT_EQ (readAll (program), ramp (next + 4, 3));
        next += 7;
    }
}

TEST (AudioVisualizerRenderProgram, WrongChannelCountsAreIgnored)
{
    RingProgram program (32, 2);
    const auto a = ramp (0, 8);

    // One channel for a two-channel program: the whole block is dropped, not stored in the first
    // channel alone.
    program.pushSamples ({ a.data() }, 8);
    EXPECT_EQ (program.getNumReady(), 0);

    program.pushSamples ({ a.data(), a.data() }, 8);
    std::vector<float> out (8);
    // A read with too few destinations returns 0 and must not consume anything, so all 8 samples
    // are still ready.
    EXPECT_EQ (program.readSamples ({ out.data() }, 8), 0);
    EXPECT_EQ (program.getNumReady(), 8);
}

TEST (AudioVisualizerRenderProgram, OnlyAudibleBlocksCountAsPushed)
{
    struct Case
    {
        float channel0, channel1;
        int increments;
    };

    // The threshold lies between 0.0001 and 0.0002 and applies to the magnitude, so negative
    // samples count too. One audible channel is enough, and two still add just one per block.
    const Case cases[] = {
        { 0.0f, 0.0f, 0 },     { 0.0001f, -0.0001f, 0 }, { 0.0002f, 0.0f, 1 },
        { 0.0f, -0.0002f, 1 }, { 0.5f, -0.5f, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channel0 << ", " << c.channel1);
        RingProgram program (256, 2);
        const std::vector<float> a (64, c.channel0), b (64, c.channel1);
        program.pushSamples ({ a.data(), b.data() }, 64);
        EXPECT_EQ (program.getPushCounter(), c.increments);
    }
}

TEST (AudioVisualizerRenderProgram, SampleRateChangeEmptiesTheRing)
{
    RingProgram program (64, 1);
    push (program, ramp (0, 40));
    std::vector<float> out (10);
    // Moves the read position off the start, so the reset is tested on a ring that is partly read.
    program.readSamples ({ out.data() }, 10);

    program.setSampleRate (96000.0);

    EXPECT_EQ (program.getSampleRate(), 96000.0);
    EXPECT_EQ (program.getNumReady(), 0);
    // 63 is the full capacity of a 64-sample ring, so nothing of the earlier ramp may still take
    // up space.
    push (program, ramp (100, 63));
    EXPECT_EQ (readAll (program), ramp (100, 63));
}

TEST (AudioVisualizerRenderProgram, PushingNeverAllocates)
{
    RingProgram program (20480, 2);
    const auto a = ramp (0, 64), b = ramp (64, 64);
    // Built before counting starts, because creating the vector allocates; a braced list in the
    // loop would be counted against the push.
    const std::vector<const float*> channels { a.data(), b.data() };

    // The ring holds 20479 samples, so 319 blocks of 64 fit (20416) and the 320th is the first
    // that has to drop old ones.
    AllocationCounter::ScopedArm arm;

    // Enough blocks to fill the ring and keep dropping.
    for (int i = 0; i < 1000; ++i)
        program.pushSamples (channels, 64);

    EXPECT_EQ (arm.count(), 0u);
}

// The writer keeps pushing while the reader drains; every sample read must be one that
// was written, in order, with both channels from the same write (no overwritten data).
TEST (AudioVisualizerRenderProgram, ConcurrentPushAndReadNeverTearOrReorder)
{
    constexpr int blockSize = 16;
    constexpr int numBlocks = 20000;
    // Room for 255 samples is 15 whole blocks, so the writer soon overtakes a slow reader and the
    // dropping path runs during reads.
    RingProgram program (256, 2);
    std::atomic<bool> writerDone { false };

    std::thread writer ([&]
                        {
                            std::vector<float> a (blockSize), b (blockSize);
                            const std::vector<const float*> channels { a.data(), b.data() };

                            for (int block = 0; block < numBlocks; ++block)
                            {
                                for (int i = 0; i < blockSize; ++i)
                                {
                                    // Values start at 1 so that the first one exceeds the reader's
                                    // initial 0. They end at 320000, which a float still holds
                                    // exactly.
                                    a[(size_t) i] = (float) (block * blockSize + i + 1);
                                    // The second channel is the negated first, so a pair taken
                                    // from two different writes does not cancel out.
                                    b[(size_t) i] = -a[(size_t) i];
                                }

                                program.pushSamples (channels, blockSize);
                            }

                            writerDone = true;
                        });

    std::vector<float> a (256), b (256);
    const std::vector<float*> destinations { a.data(), b.data() };
    float last = 0.0f;
    long samplesRead = 0;
    // Failures are noted in flags and checked after the join: leaving the test early would destroy
    // a running std::thread, which ends the process.
    bool ordered = true, paired = true;

    for (;;)
    {
        // The flag has to be loaded before the read. Loaded afterwards, it could turn true just
        // after an empty read while the last block had arrived in between, and the loop would stop
        // with samples left in the ring.
        const bool finished = writerDone.load();
        const int n = program.readSamples (destinations, 256);

        for (int i = 0; i < n; ++i)
        {
            // Only a strict rise is required, not steps of 1, because dropped blocks leave gaps.
            ordered = ordered && a[(size_t) i] > last;
            paired = paired && b[(size_t) i] == -a[(size_t) i];
            last = a[(size_t) i];
        }

        samplesRead += n;

        if (finished && n == 0)
            break;
    }

    writer.join();

    EXPECT_TRUE (ordered);
    EXPECT_TRUE (paired);
    // How many of the 320000 samples get through depends on thread timing, so just more than none
    // is expected.
    EXPECT_GT (samplesRead, 0);

    // Afterwards the ring still works: a new block comes back whole.
    const auto next = ramp (numBlocks * blockSize + 1, blockSize);
    // The loop ended on an empty read after the writer had finished, so exactly this one block
    // must come back.
    program.pushSamples ({ next.data(), next.data() }, blockSize);
    ASSERT_EQ (program.readSamples (destinations, 256), blockSize);
    EXPECT_EQ (std::vector<float> (a.begin(), a.begin() + blockSize), next);
}
