#include "FramePacer.h"

namespace OpenGLUtil
{
void FramePacer::frameStarted (double nowMs) noexcept
{
    startMs.store (nowMs);
    inFrame.store (true);
}

void FramePacer::frameFinished (double nowMs) noexcept
{
    const double cost = nowMs - startMs.load();
    costMs.store (cost > 0.0 ? cost : 0.0);
    endMs.store (nowMs);
    inFrame.store (false);
}

bool FramePacer::mayStartFrame (double nowMs) const noexcept
{
    // A trigger during a frame would only queue the next one straight behind it.
    if (inFrame.load())
        return false;

    return nowMs - endMs.load() >= costMs.load();
}
} // namespace OpenGLUtil
