/*
 * Passes a parameter's newest value to a callback, merging bursts of changes into few deliveries.
 * A change stores its value, then delivers at once on the message thread or queues an async update
 * from any other. Coalescers that share a gate can be held together: a delivery on a thread
 * without a hold parks its coalescer in the gate, and the last release queues it again.
 */
#include "ParamValueCoalescer.h"

#include <algorithm>

namespace orv
{
void ParamValueCoalescer::Gate::hold()
{
    // Waits for a delivery running on another thread: none straddles the hold.
    const juce::ScopedLock sl (lock);
    holders.add (juce::Thread::getCurrentThreadId());
}

void ParamValueCoalescer::Gate::release()
{
    const juce::ScopedLock sl (lock);
    // Removes one entry only, so nested holds need as many releases, each on the thread that made
    // the hold.
    holders.removeFirstMatchingValue (juce::Thread::getCurrentThreadId());
    if (! holders.isEmpty())
        return;
    for (auto* coalescer : waiting)
        coalescer->triggerAsyncUpdate();
    waiting.clear();
}

ParamValueCoalescer::ParamValueCoalescer (Callback callbackToUse, std::shared_ptr<Gate> gateToShare)
    : callback (std::move (callbackToUse)), gate (gateToShare != nullptr ? std::move (gateToShare) : std::make_shared<Gate>())
{
}

ParamValueCoalescer::~ParamValueCoalescer()
{
    detach();
}

void ParamValueCoalescer::attach (juce::RangedAudioParameter* parameterToWatch)
{
    jassert (parameter == nullptr);
    parameter = parameterToWatch;
    // Seeds the value so that a delivery made before the first change, as listenToParam does, has
    // the current one.
    newestValue.store (parameter->getValue());
    parameter->addListener (this);
}

void ParamValueCoalescer::detach()
{
    // The parameter's listener lock is taken outside the gate's: a change made on the
    // message thread holds the former while it delivers under the latter.
    auto* watched = parameter;
    if (watched != nullptr)
        watched->removeListener (this);

    const juce::ScopedLock sl (gate->lock);
    parameter = nullptr;
    // Without this, a later release would trigger a coalescer that may already be destroyed.
    gate->waiting.erase (std::remove (gate->waiting.begin(), gate->waiting.end(), this), gate->waiting.end());
    cancelPendingUpdate();
}

void ParamValueCoalescer::parameterValueChanged (int, float newValue)
{
    newestValue.exchange (newValue);

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        // An update still queued from another thread would deliver this same value a second time.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ParamValueCoalescer::handleAsyncUpdate()
{
    const juce::ScopedLock sl (gate->lock);
    // An update already under way when detach ran can still arrive here and must end quietly.
    if (callback == nullptr || parameter == nullptr)
        return;

    if (! gate->holders.isEmpty() && ! gate->holders.contains (juce::Thread::getCurrentThreadId()))
    {
        // One entry is enough, since newestValue keeps the latest change made during the hold.
        if (std::find (gate->waiting.begin(), gate->waiting.end(), this) == gate->waiting.end())
            gate->waiting.push_back (this);
        return;
    }
    // Runs under the gate's lock, which is how hold and detach wait for a delivery on another
    // thread.
    callback (parameter, newestValue.load());
}
} // namespace orv
