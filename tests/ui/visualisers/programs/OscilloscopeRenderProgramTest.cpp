#include "ui/visualisers/programs/OscilloscopeRenderProgram.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// At 48 kHz one trace point covers 9 samples. The drawn signal holds point k's value
// k / 10000 through its 9 samples; the trigger steps from -0.5 to +0.5 at the points given.
struct Signals
{
    std::vector<float> signal, trigger;
};

Signals pointsFrom (int firstPoint, int numPoints, std::vector<int> risingAt = {})
{
    Signals s;
    float level = -0.5f;

    for (int k = firstPoint; k < firstPoint + numPoints; ++k)
    {
        for (int rise : risingAt)
            if (k == rise)
                level = 0.5f;
            else if (k == rise + 2)
                level = -0.5f;

        for (int i = 0; i < 9; ++i)
        {
            s.signal.push_back ((float) k / 10000.0f);
            s.trigger.push_back (level);
        }
    }

    return s;
}

void push (OscilloscopeRenderProgram<float>& program, const Signals& s)
{
    // In blocks of at most 64 samples, as the processor pushes them.
    for (size_t start = 0; start < s.signal.size(); start += 64)
    {
        const int n = (int) std::min<size_t> (64, s.signal.size() - start);
        program.pushSamples ({ s.signal.data() + start, s.trigger.data() + start }, n);
    }
}

struct OscilloscopeRenderProgramTest : ::testing::Test
{
    OscilloscopeRenderProgramTest() { program.setSampleRate (48000.0); }

    void expectShownFrom (int point)
    {
        const auto& out = program.getOutput();
        for (int j = 0; j < 256; ++j)
            ASSERT_FLOAT_EQ (out[(size_t) j], (float) (point + j) / 10000.0f) << "j = " << j;
    }

    OscilloscopeRenderProgram<float> program { 20480, 2 };
};
} // namespace

TEST_F (OscilloscopeRenderProgramTest, DecimationFollowsTheSampleRate)
{
    const std::pair<double, int> cases[] = { { 44100.0, 9 },  { 48000.0, 9 },   { 88200.0, 18 },
                                             { 96000.0, 18 }, { 192000.0, 36 }, { 11025.0, 9 } };

    for (auto [rate, decimation] : cases)
    {
        program.setSampleRate (rate);
        EXPECT_EQ (program.getDecimation(), decimation) << rate;
    }
}

TEST_F (OscilloscopeRenderProgramTest, UpwardTriggerWithEnoughNewerPointsStartsTheDisplay)
{
    push (program, pointsFrom (0, 600, { 100 }));
    ASSERT_TRUE (program.updateTrace());

    EXPECT_EQ (program.getDisplayStart(), 100);
    expectShownFrom (100);
}

TEST_F (OscilloscopeRenderProgramTest, TriggerTooCloseToTheEndWaitsForLaterPoints)
{
    push (program, pointsFrom (0, 600, { 500 }));
    program.updateTrace();
    EXPECT_EQ (program.getDisplayStart(), 0) << "only 100 points follow the trigger";

    push (program, pointsFrom (600, 300));
    program.updateTrace();
    EXPECT_EQ (program.getDisplayStart(), 500);
    expectShownFrom (500);
}

TEST_F (OscilloscopeRenderProgramTest, WithoutATriggerTheWindowStaysWhileTheTraceScrolls)
{
    for (int first : { 0, 600 })
    {
        push (program, pointsFrom (first, 600));
        program.updateTrace();
    }

    // The ring of 1000 points now holds points 1000..1199 at positions 0..199, and the
    // older points 200..255 after them.
    EXPECT_EQ (program.getDisplayStart(), 0);
    const auto& out = program.getOutput();
    for (int j = 0; j < 256; ++j)
        EXPECT_FLOAT_EQ (out[(size_t) j], (float) (j < 200 ? 1000 + j : j) / 10000.0f) << "j = " << j;
}

TEST_F (OscilloscopeRenderProgramTest, ABacklogIsCutToTheNewestThousandPoints)
{
    push (program, pointsFrom (0, 300, { 250 })); // the trigger at 250 is queued
    program.updateTrace();
    ASSERT_EQ (program.getDisplayStart(), 0);

    push (program, pointsFrom (300, 1500));
    program.updateTrace();

    // Only 9000 samples (1000 points) of the 13500 were traced, so the trace position is
    // back where it was, and the queued trigger was discarded.
    EXPECT_EQ (program.getChunkIndex(), 300);

    push (program, pointsFrom (1800, 300));
    program.updateTrace();
    EXPECT_EQ (program.getDisplayStart(), 0);
}

TEST_F (OscilloscopeRenderProgramTest, NoNewSamplesKeepsThePreviousTrace)
{
    push (program, pointsFrom (0, 600, { 100 }));
    program.updateTrace();
    EXPECT_FALSE (program.updateTrace());
    expectShownFrom (100);
}
