/*
 * Sums the inputs into the outputs and shapes them with a gain that moves at most one step per
 * block. A change passes from setSwapFunction through swapState to runSwap, which process reaches
 * once the gain is below one step. Either side must win a compare-exchange on the pending state
 * before it acts.
 */
#include "SlotNode.h"

namespace orv
{
namespace
{
constexpr float fadeStep = 0.05f;
}

SlotNode::SlotNode (NodeManager& nodes, const ModuleInfo& moduleInfo) : FourChannelModule (nodes, moduleInfo)
{
    init();
}

SlotNode::~SlotNode() = default;

bool SlotNode::setSwapFunction (std::function<void()> change)
{
    const int state = swapState.load (std::memory_order_acquire);
    if (state == pending || state == running)
        return false;

    // Either idle, or done: the audio thread no longer touches the function.
    swapFunction = std::move (change);
    // The release store comes after the move, so the audio thread that sees pending also sees the
    // whole function. An empty function leaves the node idle.
    swapState.store (swapFunction ? pending : idle, std::memory_order_release);
    return true;
}

bool SlotNode::cancelPendingSwap() noexcept
{
    int expected = pending;
    // After a successful cancel, process fades back in from the gain reached so far: from 0.6,
    // about 8 blocks.
    return swapState.compare_exchange_strong (expected, idle, std::memory_order_acq_rel);
}

void SlotNode::runSwap() noexcept
{
    int expected = pending;
    if (! swapState.compare_exchange_strong (expected, running, std::memory_order_acq_rel))
        return; // taken back by the message thread

    swapFunction();
    swapState.store (done, std::memory_order_release);
}

void SlotNode::process (int numSamples)
{
    if (! isEnabled())
    {
        sumAllInputs (numSamples);
        return;
    }

    sumChannelsIntoOutputs (0, 3, numSamples);
    float g = gain.load (std::memory_order_relaxed);
    // Stored before the gain moves, so a follower later in the block can read both ends of the
    // ramp.
    blockStartGain.store (g, std::memory_order_relaxed);

    if (fadeLeader != nullptr && ! hasPendingSwap() && ! isHoldingSilence())
    {
        // The leader ran earlier in this block: repeat its ramp here.
        const float from = fadeLeader->blockStartGain.load (std::memory_order_relaxed);
        const float to = fadeLeader->gain.load (std::memory_order_relaxed);
        if (from < 1.0f || to < 1.0f)
            for (auto* out : outputBuffers)
                out->applyGainRamp (0, numSamples, from, to);
        return;
    }

    // Checked before the pending swap, so a change installed during the hold waits for
    // releaseSilence. The gain is kept at 0 so that the release starts a full fade-in.
    if (isHoldingSilence())
    {
        for (auto* out : outputBuffers)
            out->clear();
        gain.store (0.0f, std::memory_order_relaxed);
        return;
    }

    if (hasPendingSwap())
    {
        if (g >= fadeStep)
        {
            for (auto* out : outputBuffers)
                out->applyGainRamp (0, numSamples, g, g - fadeStep);
            g += -fadeStep;
        }
        else
        {
            for (auto* out : outputBuffers)
                out->clear();
            runSwap();
            g = 0.0f;
        }
    }
    else if (g < 1.0f)
    {
        for (auto* out : outputBuffers)
            out->applyGainRamp (0, numSamples, g, g + fadeStep);
        g += fadeStep;
    }
    else
    {
        g = 1.0f;
    }

    gain.store (g, std::memory_order_relaxed);
}

void SlotNode::processBypassed (int)
{
    // No fade is applied here: the change runs at once and the gain stays as it was.
    if (hasPendingSwap())
        runSwap();
}
} // namespace orv
