/*
 * Feeds sines and silence into the spectrum program and checks the display values computed from
 * them, with no OpenGL involved. Samples pushed go into a ring; updateDisplay takes them into an
 * FFT frame and turns the bins into heights on a logarithmic frequency axis. Display values
 * persist between updates and fall gradually, so tests that compare separate signals restart the
 * display in between. Most expected numbers follow from 48 kHz and a frame of 2048 samples, which
 * makes a bin 23.4375 Hz wide.
 */
#include "ui/visualisers/programs/AnalyserRenderProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

std::vector<float> sine (double frequency, float amplitude, int count)
{
    std::vector<float> samples ((size_t) count);

    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

    return samples;
}

void push (SpectrumRenderProgram<float>& program, const std::vector<float>& samples)
{
    program.pushSamples ({ samples.data() }, (int) samples.size());
}

// If several points share the maximum, the first one is returned.
int indexOfPeak (const SpectrumRenderProgram<float>& program)
{
    const auto& values = program.getDisplayValues();
    return (int) (std::max_element (values.begin(), values.end()) - values.begin());
}

struct Fixture : ::testing::Test
{
    Fixture() { program.setSampleRate (sampleRate); }

    SpectrumRenderProgram<float> program { 20480 };
};

using SpectrumRenderProgramTest = Fixture;
} // namespace

// Sines at bin centres: the peak sits where the log axis places their frequency. (Above
// about 3.5 kHz neighbouring display points lie more than two bins apart, so a pure sine
// can fall between them.)
TEST_F (SpectrumRenderProgramTest, SinePeakLandsAtItsFrequencyOnTheLogAxis)
{
    const auto toPosition = program.getFunctionGetNormalizedPositionForFrequency();
    const double binWidth = sampleRate / 2048.0;

    for (int bin : { 3, 10, 43, 100, 150 })
    {
        const double frequency = bin * binWidth;
        SCOPED_TRACE (frequency);
        // Restarts the display even though the order is unchanged; otherwise the previous sine's
        // peak, which falls slowly, could still be the highest point.
        program.setFFTOrder (11);
        push (program, sine (frequency, 1.0f, 2048));
        ASSERT_TRUE (program.updateDisplay());

        // Positions 0 to 1 span indices 0 to 511. Bin 43 is 1007.8 Hz, at position ln(1007.8 / 20)
        // / ln(1000) = 0.567, so index 290 or so.
        const float expectedIndex = toPosition ((float) frequency) * 511.0f;
        EXPECT_NEAR ((float) indexOfPeak (program), expectedIndex, 1.5f);
    }
}

// 0 dB against full scale is the top (1), -80 dB the bottom (0): a full-scale sine shows
// at -6 dB (its magnitude is half the FFT size), one 40 dB lower 40 dB further down.
TEST_F (SpectrumRenderProgramTest, PeakHeightFollowsTheLevelInDecibels)
{
    const double frequency = 43 * sampleRate / 2048.0;

    // Height is (dB + 80) / 80: -6 dB gives 74 / 80 = 0.925, and -46 dB gives 34 / 80 = 0.425.
    for (auto [amplitude, expected] : { std::pair { 1.0f, 0.925f }, std::pair { 0.01f, 0.425f } })
    {
        SCOPED_TRACE (amplitude);
        program.setFFTOrder (11);
        push (program, sine (frequency, amplitude, 2048));
        program.updateDisplay();
        EXPECT_NEAR (program.getPeak(), expected, 0.01f);
    }
}

TEST_F (SpectrumRenderProgramTest, ValuesFallSmoothlyThroughSilenceToBelowTheDisplay)
{
    push (program, sine (1000.0, 1.0f, 2048));
    program.updateDisplay();
    auto previous = program.getDisplayValues();
    ASSERT_GT (program.getPeak(), 0.9f);

    const std::vector<float> silence (512, 0.0f);
    bool reachedSlowFall = false;

    for (int frame = 0; frame < 400; ++frame)
    {
        // Read before the update, because the peak of the previous display decides how fast this
        // one falls.
        const float peakBefore = program.getPeak();
        push (program, silence);
        program.updateDisplay();
        const auto& values = program.getDisplayValues();

        for (size_t i = 0; i < values.size(); ++i)
        {
            ASSERT_LE (values[i], previous[i]) << "frame " << frame << " index " << i;
            // One update may lower a point by 0.06 at most; the extra 1e-6 allows for float
            // rounding.
            ASSERT_LE (previous[i] - values[i], 0.06f + 1.0e-6f);

            if (peakBefore <= 0.36f)
            {
                // Once the peak is at 0.36 or lower, each point drops by exactly 0.012 and stops
                // at -1. From 0.36 that takes at most 114 updates, well within the 400 frames.
                ASSERT_NEAR (values[i], std::max (-1.0f, previous[i] - 0.012f), 1.0e-6f);
            }
        }

        // Records that the slow branch was reached, since its assertion would otherwise pass by
        // never running.
        reachedSlowFall = reachedSlowFall || peakBefore <= 0.36f;
        previous = values;
    }

    EXPECT_TRUE (reachedSlowFall);
    EXPECT_EQ (program.getPeak(), -1.0f);
}

TEST_F (SpectrumRenderProgramTest, FFTOrderSetsTheFrameSizeAndRestartsTheDisplay)
{
    for (int order : { 10, 11, 12 })
    {
        SCOPED_TRACE (order);
        const int size = 1 << order;
        // Leaves 1000 stale samples behind, which must not count towards the frame tested below.
        push (program, sine (1000.0, 1.0f, 1000));
        program.setFFTOrder (order);

        EXPECT_EQ (program.getFFTSize(), size);
        EXPECT_EQ (program.getFFTOrder(), order);
        // The top of the display is 20 kHz: at order 10 a bin is 46.875 Hz wide, so the limit is
        // bin 426.67.
        EXPECT_NEAR (program.getMaxBin(), 20000.0f / (48000.0f / (float) size), 1.0e-3f);
        for (float v : program.getDisplayValues())
        {
            ASSERT_EQ (v, -1.0f);
        }

        program.setSampleRate (sampleRate); // empties the ring of what was pushed before
        const auto signal = sine (1000.0, 1.0f, size);
        program.pushSamples ({ signal.data() }, size - 1);
        program.updateDisplay();
        EXPECT_EQ (program.getPeak(), -1.0f) << "no frame before fftSize samples";

        // The last sample alone completes the frame, so the samples taken earlier must have been
        // kept.
        program.pushSamples ({ signal.data() + size - 1 }, 1);
        EXPECT_TRUE (program.updateDisplay());
        EXPECT_GT (program.getPeak(), 0.9f);
    }
}

TEST_F (SpectrumRenderProgramTest, ABatchLargerThanTheFrameKeepsItsFirstSamples)
{
    auto batch = sine (1000.0, 1.0f, 2048);
    // Adds 952 zeros after a full frame of sine. Keeping the newest 2048 samples instead would put
    // those zeros in the frame and lower the peak.
    batch.resize (3000, 0.0f);
    push (program, batch);
    program.updateDisplay();
    EXPECT_GT (program.getPeak(), 0.9f);
}

TEST_F (SpectrumRenderProgramTest, BinRangeFollowsTheSampleRate)
{
    struct Case
    {
        double rate;
        float minBin, maxBin;
    };

    // Limits are 20 Hz and 20 kHz divided by the bin width. At 44.1 kHz that width is 21.53 Hz,
    // giving 0.9288 and 928.8; at 16 kHz it is 7.8125 Hz, and the upper result of 2560 is capped
    // at 2047.
    for (const auto& c : { Case { 44100.0, 0.9288f, 928.80f }, Case { 96000.0, 0.4267f, 426.67f },
                           Case { 16000.0, 2.56f, 2047.0f } })
    {
        SCOPED_TRACE (c.rate);
        program.setSampleRate (c.rate);
        EXPECT_NEAR (program.getMinBin(), c.minBin, 1.0e-3f);
        EXPECT_NEAR (program.getMaxBin(), c.maxBin, 1.0e-2f);
    }
}

TEST_F (SpectrumRenderProgramTest, PositionAndFrequencyMapsAreInverseLogAxes)
{
    const auto toFrequency = program.getFunctionGetFrequencyForNormalizedPosition();
    const auto toPosition = program.getFunctionGetNormalizedPositionForFrequency();

    EXPECT_NEAR (toFrequency (0.0f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (toFrequency (1.0f), 20000.0f, 0.5f);
    // The formula reduces to 20 * 1000^p, so the middle of the axis is about 632.5 Hz.
    EXPECT_NEAR (toFrequency (0.5f), 20.0f + (std::sqrt (1000.0f) - 1.0f) / 999.0f * 19980.0f, 0.01f);

    for (float p : { 0.1f, 0.33f, 0.7f, 0.95f })
        EXPECT_NEAR (toPosition (toFrequency (p)), p, 1.0e-5f);
}
