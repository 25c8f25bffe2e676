#pragma once

#include "AudioVisualizerRenderProgram.h"

#include <array>

/** Draws a triggered, decimated trace of one signal as a glowing line.

    Two channels: channel 0 is the signal drawn, channel 1 the trigger signal. Every
    `decimation` input samples (9 at 44.1 and 48 kHz, doubled per doubling of the rate)
    become one trace point, the chunk's maximum of channel 0, kept in a ring of 1000
    points. The 256 points shown start at an upward zero crossing of the trigger signal
    that has at least 256 newer points; a crossing found too close to the end of a batch
    waits in a queue for a later frame.

    Threads: setLineColour, setBackgroundColour on any thread (colour lock); pushSamples
    on the audio thread; render and updateTrace on the render thread under renderLock.
*/
template <typename SampleType>
class OscilloscopeRenderProgram : public AudioVisualizerRenderProgram<SampleType>
{
public:
    static constexpr int numTracePoints = 1000;
    static constexpr int numShownPoints = 256;
    static constexpr int triggerQueueSize = 250;

    OscilloscopeRenderProgram (int bufferSize, int numChannels);

    void setBackgroundColour (juce::Colour colour);
    void setLineColour (juce::Colour colour);
    juce::Colour getLineColour() const;
    juce::Colour getBackgroundColour() const;

    void viewportChanged (juce::Rectangle<float> viewport) override;

    /** Drains the rings into the trace and refreshes the 256 shown values; returns false
        when no samples were ready (the previous values stay). Called by render(); callable
        directly while no render runs. */
    bool updateTrace();

    const std::vector<float>& getOutput() const noexcept { return output; }
    int getDecimation() const noexcept { return decimation; }
    int getDisplayStart() const noexcept { return displayStart; }
    int getChunkIndex() const noexcept { return chunkIndex; }

protected:
    bool setupShaderPipeline (juce::OpenGLShaderProgram& program) override;
    void contextCreated() override;
    void contextClosing() override;
    void render() override;
    void sampleRateChanged() override;

private:
    using Base = AudioVisualizerRenderProgram<SampleType>;
    using UniformHolder = OpenGLUtil::RenderProgram::UniformHolder;

    void computeDecimation() noexcept;

    std::vector<SampleType> scratch0, scratch1;
    std::vector<SampleType*> destinations;
    int decimation = 9;
    int decimationCountdown = 9;
    float chunkMax = -1.0f, chunkMin = 1.0f;
    std::array<float, numTracePoints> tracePoints {};
    int traceWrite = 0;
    float triggerMax = -1.0f, triggerMin = 1.0f;
    int chunkIndex = 0;
    float previousTriggerMin = 1.0f;
    std::array<int, triggerQueueSize> pendingTriggers {};
    int pendingWrite = 0, pendingRead = 0;
    int displayStart = 0;
    float triggerLevel = 0.0f;
    std::vector<float> output;
    mutable std::mutex colourLock;
    juce::Colour backgroundColour { 0xff000000 };
    juce::Colour lineColour;
    std::atomic<bool> lineColourChanged { true };
    UniformHolder lineColourUniform { "lineColour" };
    UniformHolder resolution { "resolution" };
    UniformHolder origin { "origin" };
};

extern template class OscilloscopeRenderProgram<float>;
