/*
 * Turns pointer events into yaw and pitch and, on a timer, into a rotation matrix for drawing.
 * Mouse events change the angles and leave a velocity behind; the ticks carry that velocity on,
 * let it decay and copy the matrix out. mouseDown starts the ticks, and coasting ends them once
 * the speed has died away.
 */
#include "Draggable3DTrackball.h"

#include <cmath>
#include <cstring>

namespace OpenGLUtil
{
Draggable3DTrackball::~Draggable3DTrackball()
{
    disconnect();
}

void Draggable3DTrackball::disconnect()
{
    output = nullptr;
    outputMutex = nullptr;
    stopTimer();
}

void Draggable3DTrackball::buildMatrix (float yaw, float pitch, float* m) noexcept
{
    pitch = clampPitch (pitch);
    const float cy = std::cos (yaw), sy = std::sin (yaw);
    const float cp = std::cos (pitch), sp = std::sin (pitch);

    // Rx(pitch) . Ry(yaw), column by column.
    const float matrix[16] = { cy, sp * sy, -cp * sy, 0.0f,
                               0.0f, cp, sp, 0.0f,
                               sy, -sp * cy, cp * cy, 0.0f,
                               0.0f, 0.0f, 0.0f, 1.0f };
    std::memcpy (m, matrix, sizeof (matrix));
}

void Draggable3DTrackball::mouseDown (juce::Point<float> newPosition)
{
    position = anchor = previousAnchor = newPosition;
    state = dragging;
    startTimer (tickMs);
}

void Draggable3DTrackball::mouseDrag (juce::Point<float> newPosition)
{
    // A drag without a press before it just takes over the position and drops the speed, so it
    // turns nothing.
    if (state != dragging)
    {
        position = newPosition;
        angles.y = clampPitch (angles.y);
        velocity = {};
        return;
    }

    const juce::Point<float> before (angles.x, clampPitch (angles.y));
    const auto moved = newPosition - position;
    const juce::Point<float> after (before.x + moved.x * sensitivity.x,
                                    clampPitch (before.y + moved.y * sensitivity.y));

    angles = after;
    position = newPosition;
    // Taken from the clamped angles, so pushing against the pitch limit leaves no pitch speed.
    // With the defaults, 10 pixels to the right give 0.1 rad of yaw and 0.0125 rad/ms.
    velocity = (after - before) * velocityScale;
}

void Draggable3DTrackball::mouseUp (juce::Point<float> newPosition)
{
    if (state == dragging)
    {
        const auto moved = newPosition - position;
        angles += juce::Point<float> (moved.x * sensitivity.x, moved.y * sensitivity.y);
    }

    position = newPosition;
    angles.y = clampPitch (angles.y);

    if (friction == 1.0f)
    {
        state = idle;
        stopTimer();
    }
    else
    {
        state = coasting;
    }
}

void Draggable3DTrackball::timerCallback()
{
    const auto now = clock();
    // The first tick has no predecessor; a difference from 0 would be the whole clock value.
    const auto dt = lastTickMillis == 0 ? 0.0f : (float) (now - lastTickMillis);
    lastTickMillis = now;

    if (state == coasting)
    {
        // Pitch may pass its limit here: buildMatrix clamps what is written, and the next drag or
        // release clamps the stored angle.
        angles += velocity * dt;

        if (std::abs (velocity.x) < 1.0e-6f && std::abs (velocity.y) < 1.0e-6f)
        {
            state = idle;
            stopTimer();
        }
    }
    else if (state == dragging)
    {
        // Compares with the position two ticks ago: while the pointer is held still, the remaining
        // velocity goes on turning.
        const auto still = position - previousAnchor;

        if (std::abs (still.x) < 1.0e-6f && std::abs (still.y) < 1.0e-6f)
            angles += velocity * dt;
    }

    velocity *= (1.0f - friction);
    previousAnchor = anchor;
    anchor = position;

    if (output != nullptr)
    {
        float matrix[16];
        buildMatrix (angles.x, angles.y, matrix);

        if (outputMutex != nullptr)
        {
            const std::lock_guard<std::mutex> lock (*outputMutex);
            std::memcpy (output, matrix, sizeof (matrix));
        }
        else
        {
            std::memcpy (output, matrix, sizeof (matrix));
        }
    }
}
} // namespace OpenGLUtil
