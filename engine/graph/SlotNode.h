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
    while none is pending; the audio thread claims it, runs it and marks it done; the
    message thread releases the finished function the next time it installs one (or
    when the node is destroyed), so the audio thread never frees it, and may take back
    a change the audio thread has not claimed. The audio thread never waits.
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

    /** Takes back a change the audio thread has not started; false when it has. Message thread. */
    bool cancelPendingSwap() noexcept;

    /** Called by a change while it runs: the node stays silent after the change until
        releaseSilence, so work finished elsewhere is heard only once it is complete. */
    void holdSilence() noexcept { holding.store (true, std::memory_order_release); }
    /** Lets the node fade back in. Any thread. */
    void releaseSilence() noexcept { holding.store (false, std::memory_order_release); }
    bool isHoldingSilence() const noexcept { return holding.load (std::memory_order_acquire); }

    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

    /** Makes this node (the chain's last) apply the fade the given node (the first)
        carries out, block for block: effects further down the chain keep ringing (tails,
        delay lines) while their input is faded, and would otherwise be cut off unfaded
        by the change. The leader must be processed before this node in every block.
        Message thread, before audio runs. */
    void followFadeOf (const SlotNode* leader) noexcept { fadeLeader = leader; }

private:
    static constexpr int idle = 0;
    static constexpr int pending = 1;
    static constexpr int running = 2;
    static constexpr int done = 3;

    void runSwap() noexcept;

    std::atomic<float> gain { 1.0f };
    std::atomic<float> blockStartGain { 1.0f }; // the gain at the start of the last block
    const SlotNode* fadeLeader = nullptr;
    std::atomic<int> swapState { idle };
    std::atomic<bool> holding { false };
    std::function<void()> swapFunction;
};
} // namespace orv
