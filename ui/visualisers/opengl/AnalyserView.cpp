/*
 * Clears a view, sets up blending for up to three spectrum programs, and tells whether a new frame
 * is worth drawing. setPrograms registers the programs and keeps them for wantsFrame, which
 * compares their push counters with those last seen. The background colour crosses threads under
 * its own lock.
 */
#include "AnalyserView.h"

#include <algorithm>

using namespace juce::gl;

template <typename SampleType>
SpectrumView<SampleType>::SpectrumView() = default;

template <typename SampleType>
void SpectrumView<SampleType>::setPrograms (Program* a, Program* b, Program* c)
{
    // Old programs leave before new ones join, so one in both sets stays registered.
    for (auto* program : spectrumPrograms)
        if (program != nullptr)
            removeRenderProgram (program);

    spectrumPrograms = { a, b, c };

    for (auto* program : spectrumPrograms)
        if (program != nullptr)
            addRenderProgram (program);
}

template <typename SampleType>
void SpectrumView<SampleType>::setBackgroundColour (juce::Colour colour)
{
    const std::lock_guard<std::mutex> lock (backgroundLock);
    backgroundColour = colour;
}

template <typename SampleType>
bool SpectrumView<SampleType>::wantsFrame()
{
    const auto now = juce::Time::getMillisecondCounter();
    bool audible = false;

    // Every counter is brought up to date: one compared against another's count would
    // look changed at every call.
    for (size_t i = 0; i < spectrumPrograms.size(); ++i)
    {
        if (auto* program = spectrumPrograms[i]; program != nullptr && program->getPushCounter() != lastSeenCounters[i])
        {
            lastSeenCounters[i] = program->getPushCounter();
            audible = true;
        }
    }

    if (audible)
    {
        lastChangeMs = now;
        return true;
    }

    // Unsigned subtraction survives the counter's wrap: from 4294967290 to 5 is 11 ms.
    const auto sinceChange = (juce::uint32) (now - lastChangeMs);

    if (sinceChange < settleMs)
        return true;

    // At 3000 ms the programs decide; from 10000 ms the answer is no, even if one is unsettled.
    if (sinceChange >= holdMs)
        return false;

    return std::any_of (spectrumPrograms.begin(), spectrumPrograms.end(),
                        [] (Program* program) { return program != nullptr && ! program->isSettled(); });
}

template <typename SampleType>
void SpectrumView<SampleType>::preRender()
{
    {
        const std::lock_guard<std::mutex> lock (backgroundLock);
        glClearColor (backgroundColour.getFloatRed(), backgroundColour.getFloatGreen(),
                      backgroundColour.getFloatBlue(), backgroundColour.getFloatAlpha());
    }

    // The context manager's scissor rectangle limits this clear to the view's own area.
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

template <typename SampleType>
void SpectrumView<SampleType>::postRender()
{
    glDisable (GL_BLEND);
}

// The member bodies are visible only in this file, so another sample type needs its own line here.
template class SpectrumView<float>;
