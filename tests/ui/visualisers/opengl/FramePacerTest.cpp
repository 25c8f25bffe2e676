#include "ui/visualisers/opengl/FramePacer.h"

#include <gtest/gtest.h>

namespace
{
using OpenGLUtil::FramePacer;

TEST (FramePacer, AllowsTheFirstFrameAndNoneWhileAFrameIsBeingDrawn)
{
    FramePacer pacer;
    EXPECT_TRUE (pacer.mayStartFrame (1000.0));

    pacer.frameStarted (1000.0);
    EXPECT_FALSE (pacer.mayStartFrame (1016.0));
    EXPECT_FALSE (pacer.mayStartFrame (5000.0)) << "however long the frame takes";

    pacer.frameFinished (5000.0);
    EXPECT_TRUE (pacer.mayStartFrame (9000.0));
}

// A frame drawn from `start` to `end`; may the next one start `idle` ms after it ended?
struct PacingCase
{
    const char* what;
    double start, end, idle;
    bool allowed;
};

class FramePacerIdleTime : public ::testing::TestWithParam<PacingCase>
{
};

TEST_P (FramePacerIdleTime, TheNextFrameWaitsAsLongAsTheLastOneTook)
{
    const auto& c = GetParam();
    FramePacer pacer;
    pacer.frameStarted (c.start);
    pacer.frameFinished (c.end);
    EXPECT_EQ (pacer.mayStartFrame (c.end + c.idle), c.allowed) << c.what;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, FramePacerIdleTime,
    ::testing::Values (
        // A GPU: a cheap frame never holds back the 16 ms timer.
        PacingCase { "fast frame, next timer tick", 100.0, 100.4, 15.6, true },
        PacingCase { "fast frame, at once", 100.0, 100.4, 0.4, true },
        // A software renderer: a 55 ms frame is followed by 55 ms without one.
        PacingCase { "slow frame, one tick later", 100.0, 155.0, 16.0, false },
        PacingCase { "slow frame, just short of its cost", 100.0, 155.0, 54.9, false },
        PacingCase { "slow frame, its cost later", 100.0, 155.0, 55.0, true },
        // A clock that seems to run backwards gives a frame no cost, not a negative one.
        PacingCase { "end before start", 200.0, 150.0, 0.0, true }));
} // namespace
