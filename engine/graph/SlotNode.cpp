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
    int state = swapState.load (std::memory_order_acquire);
    if (state == pending)
        return false;

    // Either idle, or done: the audio thread no longer touches the function.
    swapFunction = std::move (change);
    swapState.store (swapFunction ? pending : idle, std::memory_order_release);
    return true;
}

void SlotNode::runSwap() noexcept
{
    swapFunction();
    swapState.store (done, std::memory_order_release);
}

void SlotNode::process (int numSamples)
{
    sumAllInputs (numSamples);
    if (! isEnabled())
        return;

    copyChannels (0, 3, numSamples);
    float g = gain.load (std::memory_order_relaxed);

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
    if (hasPendingSwap())
        runSwap();
}
} // namespace orv
