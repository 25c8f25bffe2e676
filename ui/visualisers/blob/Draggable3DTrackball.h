#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <mutex>

namespace OpenGLUtil
{
/** Turns mouse drags into a rotation with inertia: a yaw from horizontal movement and a
    pitch from vertical movement (limited to +-pi/2), and an angular velocity that keeps
    the rotation going after a flick and decays by `friction` per tick. Every 16 ms tick
    writes the 4 x 4 matrix Rx(pitch) . Ry(yaw) (column-major floats) to `output`,
    holding `outputMutex` during the copy.

    Units: angles in radians, sensitivity in radians per pixel, velocity in radians per
    millisecond. Each drag event turns by its movement since the previous event.

    Threads: everything on the message thread (mouse events forwarded by the owner and the
    timer); only the output copy is shared with the render thread, under outputMutex.
*/
class Draggable3DTrackball : public juce::Timer
{
public:
    enum State
    {
        idle = 0,
        coasting = 1,
        dragging = 2
    };

    static constexpr int tickMs = 16;
    static constexpr float maxPitch = 1.5707964f;

    Draggable3DTrackball() = default;
    ~Draggable3DTrackball() override;

    void mouseDown (juce::Point<float> newPosition);
    void mouseDrag (juce::Point<float> newPosition);
    void mouseUp (juce::Point<float> newPosition);

    /** One tick: integrates the velocity, decays it and writes the matrix. */
    void timerCallback() override;

    /** The matrix of the given angles (pitch clamped), column-major. */
    static void buildMatrix (float yaw, float pitch, float* destination) noexcept;

    /** Clears the output pointers and stops the timer. */
    void disconnect();

    bool isTicking() const noexcept { return isTimerRunning(); }
    void startTicking() { startTimer (tickMs); }
    void stopTicking() { stopTimer(); }

    float friction = 0.125f;
    juce::Point<float> sensitivity { 0.01f, 0.01f };
    juce::Point<float> position;
    juce::Point<float> anchor;
    juce::Point<float> previousAnchor;
    // It starts tilted, with a barely visible spin that dies away within a few ticks.
    juce::Point<float> angles { 0.0f, 0.25f }; // yaw, pitch
    int state = coasting;
    juce::int64 lastTickMillis = 0;
    juce::Point<float> velocity { 1.0e-5f, 0.0f }; // yaw, pitch
    float velocityScale = 0.125f;

    float* output = nullptr;
    std::mutex* outputMutex = nullptr;

    /** Wall-clock milliseconds; replaceable in tests. */
    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };

private:
    static float clampPitch (float pitch) noexcept { return juce::jlimit (-maxPitch, maxPitch, pitch); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Draggable3DTrackball)
};
} // namespace OpenGLUtil
