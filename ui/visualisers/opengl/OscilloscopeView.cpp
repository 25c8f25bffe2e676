/*
 * Ties the view's frame requests to its program's push counter: a changed count asks for a frame
 * and restarts the hold time.
 */
#include "OscilloscopeView.h"

template <typename SampleType>
OscilloscopeView<SampleType>::OscilloscopeView() = default;

template <typename SampleType>
void OscilloscopeView<SampleType>::setProgram (Program* program)
{
    if (oscilloscopeProgram != nullptr)
        removeRenderProgram (oscilloscopeProgram);

    oscilloscopeProgram = program;
    addRenderProgram (program);
}

template <typename SampleType>
bool OscilloscopeView<SampleType>::wantsFrame()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (oscilloscopeProgram != nullptr && oscilloscopeProgram->getPushCounter() != lastSeenCounter)
    {
        lastSeenCounter = oscilloscopeProgram->getPushCounter();
        lastChangeMs = now;
        return true;
    }

    // Unsigned subtraction survives the counter's wrap: a change at 4294967290 seen at 10 is 16 ms
    // old.
    return (juce::uint32) (now - lastChangeMs) < holdMs;
}

template class OscilloscopeView<float>;
