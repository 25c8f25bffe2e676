/*
 * Passes a parameter's changes on to a callback. attach subscribes and seeds one atomic slot, each
 * change overwrites it, and handleAsyncUpdate delivers what it holds by then, so values in between
 * are dropped.
 */
#include "ParamValueCoalescer.h"

namespace orv
{
ParamValueCoalescer::ParamValueCoalescer (Callback callbackToUse) : callback (std::move (callbackToUse))
{
}

ParamValueCoalescer::~ParamValueCoalescer()
{
    // Unsubscribing comes first, so that no later change can trigger an update after the cancel.
    if (parameter != nullptr)
        parameter->removeListener (this);
    callback = nullptr;
    cancelPendingUpdate();
}

void ParamValueCoalescer::attach (juce::RangedAudioParameter* parameterToWatch)
{
    jassert (parameter == nullptr);
    parameter = parameterToWatch;
    newestValue.store (parameter->getValue());
    parameter->addListener (this);
}

void ParamValueCoalescer::parameterValueChanged (int, float newValue)
{
    newestValue.exchange (newValue);

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        // Drops an update still queued from another thread; the direct call delivers the newest
        // value.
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
    if (callback == nullptr || parameter == nullptr)
        return;
    callback (parameter, newestValue.load());
}
} // namespace orv
