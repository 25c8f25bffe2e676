#include "FramePacer.h"

namespace OpenGLUtil
{
void FramePacer::frameStarted (double nowMs) noexcept
{
    startMs = nowMs;
    inFrame.store (true);
}

void FramePacer::frameFinished (double nowMs) noexcept
{
    const double cost = nowMs - startMs;
    nextStartMs.store (nowMs + (cost > 0.0 ? cost : 0.0));
    inFrame.store (false);
}

bool FramePacer::mayStartFrame (double nowMs) const noexcept
{
    // A trigger during a frame would only queue the next one straight behind it.
    return ! inFrame.load() && nowMs >= nextStartMs.load();
}
} // namespace OpenGLUtil
