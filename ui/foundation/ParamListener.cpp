/*
 * Gives each watched parameter its own coalescer, whose callback leads to paramValueChanged;
 * removing the coalescer ends the watch.
 */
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
        [this] (juce::RangedAudioParameter* p, float value) { paramValueChanged (p, value); });
    coalescer->attach (parameter);
    // This calls the virtual paramValueChanged before listenToParam returns, so the derived object
    // must be ready for it.
    coalescer->handleAsyncUpdate();
    coalescers.push_back (std::move (coalescer));
}

void ParamListener::stopListeningToParams()
{
    while (! coalescers.empty())
        coalescers.pop_back();
}
} // namespace orv
