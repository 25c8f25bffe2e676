#pragma once

#include "ParamValueCoalescer.h"

#include <memory>
#include <vector>

namespace orv
{
/** Mix-in for objects that react to host parameters on the message thread only.

    listenToParam delivers the current value at once, then every change (newest
    value only) through one coalescer per parameter. Emptying the list or destroying
    the listener stops every delivery, queued ones included, and waits for one that
    runs on another thread. Message thread, or a thread that changes what the
    listener reacts to while it holds the listener's deliveries (ScopedDeliveryHold).
*/
class ParamListener
{
public:
    virtual ~ParamListener();

    /** Starts watching a parameter; null and repeated registrations are ignored. */
    void listenToParam (juce::RangedAudioParameter* parameter);

    /** Called on the message thread with the newest normalised value. */
    virtual void paramValueChanged (juce::RangedAudioParameter* parameter, float normalisedValue) = 0;

    /** While one lives, the listener's deliveries on other threads wait (those on the
        holding thread run as usual); when the last one goes they are made with the
        newest values, except for parameters no longer watched. For a host's restore
        on its own thread: no delivery queued before it lands in the middle of it or
        after it with an older value. Any thread but the audio thread. */
    class ScopedDeliveryHold
    {
    public:
        explicit ScopedDeliveryHold (ParamListener& listener);
        ~ScopedDeliveryHold();

    private:
        std::shared_ptr<ParamValueCoalescer::Gate> gate;

        JUCE_DECLARE_NON_COPYABLE (ScopedDeliveryHold)
    };

protected:
    /** Stops watching every parameter (last registered first). Off the message thread
        the coalescers are deleted by the message thread, which may be about to call one. */
    void stopListeningToParams();

    std::vector<std::unique_ptr<ParamValueCoalescer>> coalescers;

private:
    std::shared_ptr<ParamValueCoalescer::Gate> gate = std::make_shared<ParamValueCoalescer::Gate>();
};
} // namespace orv
