/*
 * Drives the trackball directly with mouse points and a hand-moved clock and checks its angles,
 * velocity, state and output matrix. A press starts the timer, drags add angle and velocity, a
 * release leads to coasting or idle, and ticks then turn and slow the ball until it stops. Rig
 * supplies the matrix, the mutex and the clock, so the time between its ticks is exact and does
 * not depend on a running message loop.
 */
#include "ui/visualisers/blob/Draggable3DTrackball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace
{
using Trackball = OpenGLUtil::Draggable3DTrackball;

// A trackball tuned as the macro page tunes it, at rest, with a clock the test moves.
struct Rig
{
    // The clock lambda captures this, and output and outputMutex point at Rig's own members, so a
    // Rig must stay where it was built.
    Rig()
    {
        ball.friction = 0.06f;
        ball.sensitivity = { 0.005f, 0.005f };
        ball.angles = { 0.0f, 0.0f };
        ball.velocity = {};
        ball.state = Trackball::idle;
        ball.output = matrix;
        ball.outputMutex = &mutex;
        ball.clock = [this] { return now; };
    }

    void tick (int ms = 16)
    {
        // The clock moves before the callback, so the tick sees ms as the time passed since the
        // last one.
        now += ms;
        ball.timerCallback();
    }

    Trackball ball;
    float matrix[16] = {};
    std::mutex mutex;
    juce::int64 now = 1000000;
};

void expectColumns (const float* m, std::initializer_list<float> expected)
{
    // Element i is column i / 4, row i % 4: index 8 is the top of the third column.
    int i = 0;

    for (auto value : expected)
    {
        EXPECT_NEAR (m[i], value, 1.0e-6f) << "element " << i;
        ++i;
    }
}
} // namespace

TEST (Draggable3DTrackball, MatrixIsPitchAfterYawInColumnMajorOrder)
{
    float m[16];
    const float c = std::cos (0.5f), s = std::sin (0.5f);

    // Yaw 0.5 puts -sin at index 2 and +sin at index 8; pitch has +sin at 6 and -sin at 9.
    Trackball::buildMatrix (0.5f, 0.0f, m);
    expectColumns (m, { c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1 });

    Trackball::buildMatrix (0.0f, 0.5f, m);
    expectColumns (m, { 1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1 });

    Trackball::buildMatrix (0.0f, 0.0f, m);
    expectColumns (m, { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 });

    // A pitch beyond a quarter turn draws as a quarter turn.
    float clamped[16];
    Trackball::buildMatrix (0.3f, 5.0f, m);
    Trackball::buildMatrix (0.3f, juce::MathConstants<float>::halfPi, clamped);

    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (m[i], clamped[i], 1.0e-6f);
}

TEST (Draggable3DTrackball, DragsTurnByTheirDistanceAndPitchStopsAtAQuarterTurn)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Point<float>> path; // press, drags..., release
        float yaw, pitch;
    } cases[] = {
        { "100 px right", { { 10, 10 }, { 60, 10 }, { 110, 10 } }, 0.5f, 0.0f },
        { "100 px down", { { 10, 10 }, { 10, 110 } }, 0.0f, 0.5f },
        { "far down", { { 10, 10 }, { 10, 400 }, { 10, 900 } }, 0.0f, Trackball::maxPitch },
        { "far up", { { 10, 900 }, { 10, 10 } }, 0.0f, -Trackball::maxPitch },
        // Several events between two ticks count each movement once.
        { "burst", { { 0, 0 }, { 20, 0 }, { 40, 0 }, { 60, 0 }, { 80, 0 }, { 100, 0 } }, 0.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        rig.ball.mouseDown (c.path.front());

        // A path of two points has no drag, so the release itself has to add the distance. In the
        // first case the drag brings 50 px and the release another 50: 100 × 0.005 = 0.5 rad.
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            rig.ball.mouseDrag (c.path[i]);

        rig.ball.mouseUp (c.path.back());
        EXPECT_NEAR (rig.ball.angles.x, c.yaw, 1.0e-5f);
        EXPECT_NEAR (rig.ball.angles.y, c.pitch, 1.0e-5f);
        EXPECT_EQ (rig.ball.state, Trackball::coasting);
    }
}

TEST (Draggable3DTrackball, AFlickCoastsAndSlowsDownUntilTheTimerStops)
{
    Rig rig;
    rig.ball.mouseDown ({ 0, 0 });
    EXPECT_TRUE (rig.ball.isTicking());
    rig.tick();
    rig.ball.mouseDrag ({ 16, 0 }); // 0.08 rad in one event
    // The 0.08 rad enter the velocity as 0.01 rad per millisecond, an eighth of the step.
    EXPECT_NEAR (rig.ball.velocity.x, 0.01f, 1.0e-6f);
    rig.tick();
    rig.ball.mouseUp ({ 16, 0 });
    const float released = rig.ball.angles.x;

    // The matrix the tick wrote shows the stored angles.
    rig.tick();
    float expected[16];
    Trackball::buildMatrix (rig.ball.angles.x, rig.ball.angles.y, expected);

    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (rig.matrix[i], expected[i]);

    EXPECT_GT (rig.ball.angles.x, released) << "it keeps turning";

    int ticks = 0;

    // The limit of 1000 ends the loop if the ball fails to stop.
    while (rig.ball.isTicking() && ticks < 1000)
    {
        rig.tick();
        ++ticks;
    }

    EXPECT_FALSE (rig.ball.isTicking());
    EXPECT_EQ (rig.ball.state, Trackball::idle);
    EXPECT_LT (ticks, 300) << "0.94^n decay ends the coast";
    // The coast added about v / friction per millisecond of the whole slide.
    EXPECT_GT (rig.ball.angles.x - released, 1.0f);

    // An idle trackball writes nothing more.
    const float frozen = rig.matrix[0];
    rig.ball.angles.x += 1.0f;
    EXPECT_EQ (rig.matrix[0], frozen);
}

TEST (Draggable3DTrackball, PressAndReleaseInPlaceKeepTheRemainingSpin)
{
    Rig rig;
    rig.ball.velocity = { 0.001f, 0.0f };
    rig.ball.state = Trackball::coasting;
    rig.ball.mouseDown ({ 5, 5 });
    rig.tick();
    rig.tick();
    rig.ball.mouseUp ({ 5, 5 });
    // Ticks slow the spin while the button is down, each by the factor 1 - 0.06: 0.001 becomes
    // 0.00094 and then 0.0008836.
    EXPECT_NEAR (rig.ball.velocity.x, 0.001f * 0.94f * 0.94f, 1.0e-7f);
    EXPECT_EQ (rig.ball.state, Trackball::coasting);

    // Friction 1 stops the blob dead on release.
    rig.ball.friction = 1.0f;
    rig.ball.mouseDown ({ 5, 5 });
    rig.ball.mouseDrag ({ 50, 5 });
    rig.ball.mouseUp ({ 50, 5 });
    EXPECT_EQ (rig.ball.state, Trackball::idle);
    EXPECT_FALSE (rig.ball.isTicking());
}

TEST (Draggable3DTrackball, WithoutOutputTicksStillMoveTheAngles)
{
    Rig rig;
    rig.ball.output = nullptr;
    rig.ball.outputMutex = nullptr;
    rig.ball.velocity = { 0.001f, 0.0f };
    rig.ball.state = Trackball::coasting;
    rig.tick();
    rig.tick();
    // The first tick adds no angle but does apply friction, so the second one turns by 16 ms ×
    // 0.00094 = 0.01504 rad.
    EXPECT_NEAR (rig.ball.angles.x, 0.016f * 0.94f, 1.0e-6f) << "the first tick only starts the clock";
    EXPECT_EQ (rig.matrix[0], 0.0f);

    // A stored pitch beyond the limit (after a long coast) is clamped by the next event.
    rig.ball.angles.y = 5.0f;
    rig.ball.mouseDrag ({ 1, 1 });
    EXPECT_FLOAT_EQ (rig.ball.angles.y, Trackball::maxPitch);
    EXPECT_EQ (rig.ball.velocity.x, 0.0f);
}
