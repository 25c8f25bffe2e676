#pragma once

#include "FourChannelModule.h"

#include <atomic>
#include <functional>

namespace orv
{
/** The junction at the end of an effect slot. The first one also carries out a
    change of the effect chain: it fades the chain out over 20 blocks, runs the
    change in a silent block, and fades back in over 20 blocks.

    Hand-over of a change: the message thread installs it with setSwapFunction only
    while none is pending; the audio thread runs it and marks it done; the message
    thread releases the finished function the next time it installs one (or when the
    node is destroyed), so the audio thread never frees it. The audio thread never
    waits for the message thread.
*/
class SlotNode : public FourChannelModule
{
public:
    SlotNode (NodeManager& nodes, const ModuleInfo& info);
    ~SlotNode() override;

    void init() override {}
    void reset() override {}
    void process (int numSamples) override;
    void processBypassed (int numSamples) override;

    /** Installs a chain change; false (and the change dropped) while one is pending. Message thread. */
    bool setSwapFunction (std::function<void()> change);
    /** True from installing a change until the audio thread has run it. */
    bool hasPendingSwap() const noexcept { return swapState.load (std::memory_order_acquire) == pending; }

    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

private:
    static constexpr int idle = 0;
    static constexpr int pending = 1;
    static constexpr int done = 2;

    void runSwap() noexcept;

    std::atomic<float> gain { 1.0f };
    std::atomic<int> swapState { idle };
    std::function<void()> swapFunction;
};
} // namespace orv
