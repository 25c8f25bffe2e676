#pragma once

#include <atomic>

namespace OpenGLUtil
{
/** Decides when the frame timer may start the next frame. A frame may start only when
    the render thread is idle and has been idle at least as long as its last frame kept
    it busy. A fast renderer (a GPU, well under a millisecond a frame) is never held back;
    a slow one (a software renderer on a small machine, tens of milliseconds a frame)
    then leaves half of the time to the message thread, the X connection and the audio,
    instead of drawing frame after frame and starving them.

    Times are in milliseconds on one monotonic clock (Time::getMillisecondCounterHiRes).
    frameStarted and frameFinished are called on the render thread, mayStartFrame on the
    message thread; what the message thread reads is atomic, the earliest next start in
    one value, so it never pairs one frame's end with another's cost. */
class FramePacer
{
public:
    void frameStarted (double nowMs) noexcept;
    void frameFinished (double nowMs) noexcept;
    bool mayStartFrame (double nowMs) const noexcept;

private:
    std::atomic<bool> inFrame { false };
    std::atomic<double> nextStartMs { 0.0 }; // the last frame's end plus its cost
    double startMs = 0.0;                    // render thread only
};
} // namespace OpenGLUtil
