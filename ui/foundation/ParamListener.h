#pragma once

#include "ParamValueCoalescer.h"

#include <memory>
#include <vector>

namespace orv
{
/** Mix-in for objects that react to host parameters on the message thread only.

    listenToParam delivers the current value at once, then every change (newest
    value only) through one coalescer per parameter. Emptying the list or destroying
    the listener stops every delivery, queued ones included. Message thread.
*/
class ParamListener
{
public:
    virtual ~ParamListener();

    /** Starts watching a parameter; null and repeated registrations are ignored. */
    void listenToParam (juce::RangedAudioParameter* parameter);

    /** Called on the message thread with the newest normalised value. */
    virtual void paramValueChanged (juce::RangedAudioParameter* parameter, float normalisedValue) = 0;

protected:
    /** Stops watching every parameter (last registered first). */
    void stopListeningToParams();

    std::vector<std::unique_ptr<ParamValueCoalescer>> coalescers;
};
} // namespace orv
