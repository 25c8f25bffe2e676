#include "ParamListener.h"

namespace orv
{
ParamListener::~ParamListener()
{
    stopListeningToParams();
}

void ParamListener::listenToParam (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return;

    for (const auto& c : coalescers)
        if (c->getParameter() == parameter)
            return;

    auto coalescer = std::make_unique<ParamValueCoalescer> (
        [this] (juce::RangedAudioParameter* p, float value) { paramValueChanged (p, value); }, gate);
    coalescer->attach (parameter);
    coalescer->handleAsyncUpdate();
    coalescers.push_back (std::move (coalescer));
}

void ParamListener::stopListeningToParams()
{
    for (auto c = coalescers.rbegin(); c != coalescers.rend(); ++c)
        (*c)->detach();

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        while (! coalescers.empty())
            coalescers.pop_back();
        return;
    }

    // Detached, they call nobody; the message thread may still be entering one of them
    // (past its queued update's check), so it deletes them, or this thread does when
    // nothing can be posted.
    auto retired = std::make_shared<std::vector<std::unique_ptr<ParamValueCoalescer>>> (std::move (coalescers));
    coalescers.clear();
    juce::MessageManager::callAsync ([retired] {
        while (! retired->empty())
            retired->pop_back();
    });
}

ParamListener::ScopedDeliveryHold::ScopedDeliveryHold (ParamListener& listener) : gate (listener.gate)
{
    gate->hold();
}

ParamListener::ScopedDeliveryHold::~ScopedDeliveryHold()
{
    gate->release();
}
} // namespace orv
