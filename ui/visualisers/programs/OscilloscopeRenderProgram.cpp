/*
 * Reduces two channels of queued samples to a 256-point trace and draws it through a shader on a
 * four-vertex strip. Each frame render() clears the target, uploads the line colour if it changed,
 * then has updateTrace() fold new samples into peaks in a ring and copy out a run that starts at a
 * trigger position. Half-filled chunks, ring positions and waiting triggers are members, so the
 * trace carries on across batches of differing sizes. Colours cross threads under their own lock.
 */
#include "OscilloscopeRenderProgram.h"

#include "BinaryData.h"

#include <cmath>

using namespace juce::gl;

template <typename SampleType>
OscilloscopeRenderProgram<SampleType>::OscilloscopeRenderProgram (int bufferSize, int numChannels)
    : Base (bufferSize, numChannels),
      scratch0 ((size_t) Base::getFifoSize(), SampleType()),
      scratch1 ((size_t) Base::getFifoSize(), SampleType()),
      output ((size_t) numShownPoints, 0.0f)
{
    // These raw pointers lead into the scratch vectors, so resizing either vector later would
    // leave them dangling.
    destinations = { scratch0.data(), scratch1.data() };
    // The trace is channel 0; the trigger alone moves nothing on screen.
    this->setNumShownChannels (1);
    this->addUniform (resolution);
    this->addUniform (origin);
    this->addUniform (lineColourUniform);

    // The base's constructor cannot reach this class's hook.
    const std::lock_guard<std::mutex> lock (this->renderLock);
    computeDecimation();
}

template <typename SampleType>
void OscilloscopeRenderProgram<SampleType>::setBackgroundColour (juce::Colour colour)
{
    const std::lock_guard<std::mutex> lock (colourLock);
    backgroundColour = colour;
}

// Only stores the colour and raises a flag, because the uniform has to be set from render(). The
// background needs no flag: it is read every frame.
template <typename SampleType>
void OscilloscopeRenderProgram<SampleType>::setLineColour (juce::Colour colour)
{
    const std::lock_guard<std::mutex> lock (colourLock);
    lineColour = colour;
    lineColourChanged.store (true);
}

template <typename SampleType>
juce::Colour OscilloscopeRenderProgram<SampleType>::getLineColour() const
{
    const std::lock_guard<std::mutex> lock (colourLock);
    return lineColour;
}

template <typename SampleType>
juce::Colour OscilloscopeRenderProgram<SampleType>::getBackgroundColour() const
{
    const std::lock_guard<std::mutex> lock (colourLock);
    return backgroundColour;
}

template <typename SampleType>
void OscilloscopeRenderProgram<SampleType>::sampleRateChanged()
{
    computeDecimation();
}

// At 96 kHz the ratio 2.18 rounds to 2, giving 18 samples per point, so 256 points span roughly 50
// ms there as at 44.1 kHz.
template <typename SampleType>
void OscilloscopeRenderProgram<SampleType>::computeDecimation() noexcept
{
    // Rates below 22.05 kHz would round to no samples per point: they get the 44.1 kHz value.
    const auto multiple = std::max (1, (int) std::round (Base::getSampleRate() / 44100.0));
    decimation = multiple * 9;
    decimationCountdown = decimation;
}

template <typename SampleType>
bool OscilloscopeRenderProgram<SampleType>::setupShaderPipeline (juce::OpenGLShaderProgram& program)
{
    return program.addVertexShader (juce::String::fromUTF8 (BinaryData::Quad_vertex_glsl,
                                                            BinaryData::Quad_vertex_glslSize))
        && program.addFragmentShader (juce::String::fromUTF8 (BinaryData::Oscilloscope_frag_sdf_line_glsl,
                                                              BinaryData::Oscilloscope_frag_sdf_line_glslSize));
}

// A new context holds none of the old uniform values, so the colour must be sent again even if
// unchanged.
template <typename SampleType>
void OscilloscopeRenderProgram<SampleType>::contextCreated()
{
    lineColourChanged.store (true);
}

template <typename SampleType>
void OscilloscopeRenderProgram<SampleType>::contextClosing()
{
}

template <typename SampleType>
void OscilloscopeRenderProgram<SampleType>::viewportChanged (juce::Rectangle<float> viewport)
{
    this->setUniform (resolution, viewport.getWidth(), viewport.getHeight());
    this->setUniform (origin, viewport.getX(), viewport.getY());
}

template <typename SampleType>
bool OscilloscopeRenderProgram<SampleType>::updateTrace()
{
    const int ready = Base::getNumReady();

    if (ready <= 0)
        return false;

    const int g = this->readSamples (destinations, ready);

    if (g <= 0)
        return false;

    // At most decimation x 1000 samples per frame, however long the backlog.
    const int span = decimation * numTracePoints;
    int start = 0;

    // With 10000 samples at 9 per point, start becomes 1000 and exactly 1000 points follow. That
    // rewrites the whole ring, so queued positions no longer mark their crossings and are dropped.
    if (span < g)
    {
        start = g - span;
        pendingRead = pendingWrite;
    }

    // The newest 256 positions up to the end of this batch: a trigger there has fewer
    // than 256 points after it yet.
    const int windowEnd = (chunkIndex + (g - start) / decimation) % numTracePoints;
    // Adding the ring size keeps the remainder from going negative. With windowEnd 10, position
    // 900 is 110 behind and must wait, while 700 is 310 behind and can be shown.
    const auto inWindow = [windowEnd] (int position)
    { return (windowEnd - position + numTracePoints) % numTracePoints < numShownPoints; };

    // Runs oldest first, so the newest trigger that has left the window wins. The first one still
    // inside ends the loop, as those queued after it are newer.
    while (pendingRead != pendingWrite)
    {
        const int position = pendingTriggers[(size_t) pendingRead];

        if (inWindow (position))
            break;

        displayStart = position;
        pendingRead = (pendingRead + 1) % triggerQueueSize;
    }

    for (int i = start; i < g; ++i)
    {
        const auto signal = (float) scratch0[(size_t) i];
        const auto trigger = (float) scratch1[(size_t) i];
        chunkMax = std::max (chunkMax, signal);
        chunkMin = std::min (chunkMin, signal);
        triggerMax = std::max (triggerMax, trigger);
        triggerMin = std::min (triggerMin, trigger);

        // A chunk may span batches: 20 samples from a fresh countdown of 9 give two points and
        // leave 7 to go.
        if (--decimationCountdown > 0)
            continue;

        // The trigger signal rose through the level between the previous chunk and this one.
        if (triggerLevel >= previousTriggerMin && triggerMax > triggerLevel)
        {
            if (! inWindow (chunkIndex))
            {
                displayStart = chunkIndex;
            }
            else
            {
                pendingTriggers[(size_t) pendingWrite] = chunkIndex;
                pendingWrite = (pendingWrite + 1) % triggerQueueSize;
            }
        }

        // traceWrite and chunkIndex start equal and advance together, so a stored trigger position
        // is also the slot of its chunk's peak.
        tracePoints[(size_t) traceWrite] = chunkMax;
        traceWrite = (traceWrite + 1) % numTracePoints;
        chunkMax = -1.0f;
        chunkMin = 1.0f;

        // Must be saved after the crossing test and before triggerMin is reset below.
        previousTriggerMin = triggerMin;
        chunkIndex = (chunkIndex + 1) % numTracePoints;
        triggerMax = -1.0f;
        triggerMin = 1.0f;

        decimationCountdown = decimation;
    }

    // The run wraps round the ring: from 900 it takes slots 900 to 999, then 0 to 155.
    for (int j = 0; j < numShownPoints; ++j)
        output[(size_t) j] = juce::jlimit (-1.0f, 1.0f, tracePoints[(size_t) ((displayStart + j) % numTracePoints)]);

    return true;
}

template <typename SampleType>
void OscilloscopeRenderProgram<SampleType>::render()
{
    glDisable (GL_BLEND);

    {
        const std::lock_guard<std::mutex> lock (colourLock);
        glClearColor (backgroundColour.getFloatRed(), backgroundColour.getFloatGreen(),
                      backgroundColour.getFloatBlue(), backgroundColour.getFloatAlpha());
    }

    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    bool expected = true;

    // The flag is cleared before the colour is read, so a colour set in between raises it again
    // and is not lost.
    if (lineColourChanged.compare_exchange_strong (expected, false) && lineColourUniform.uniform != nullptr)
    {
        const std::lock_guard<std::mutex> lock (colourLock);
        this->setUniform (lineColourUniform, lineColour.getFloatRed(), lineColour.getFloatGreen(),
                          lineColour.getFloatBlue());
    }

    // Without new samples the uniform keeps its values and the draw below repeats the last trace.
    if (updateTrace())
        this->setUniform (this->audioVisualData, output.data(), numShownPoints);

    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glDisable (GL_BLEND);
}

// The template bodies live in this source file, so another sample type needs its own instantiation
// here.
template class OscilloscopeRenderProgram<float>;
