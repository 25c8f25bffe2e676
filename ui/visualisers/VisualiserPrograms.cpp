/*
 * Owns the programs that draw the audio and passes sample blocks on to them. The constructor
 * creates them all with their colours and buffer size, prepare sets the sample rate, and the push
 * functions then hand over pointers block by block. Each push path has its own preallocated
 * channel list, so no path overwrites the pointers of another. Views reach the programs through
 * of() and the getters.
 */
#include "VisualiserPrograms.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"

VisualiserPrograms::VisualiserPrograms (juce::AudioProcessor& owner)
    : processor (owner),
      synthChannel (1, nullptr),
      samplerChannel (1, nullptr),
      tectraChannel (1, nullptr),
      oscilloscopeChannels (2, nullptr)
{
    const int size = bufferSize.load();

    // The four audio programs share one buffer size; the blob takes the processor instead.
    synthSpectrum = std::make_unique<SpectrumRenderProgram<float>> (size);
    synthSpectrum->setLineColour (ThemePalette::synthSpectrum);
    samplerSpectrum = std::make_unique<SpectrumRenderProgram<float>> (size);
    samplerSpectrum->setLineColour (ThemePalette::samplerSpectrum);
    tectraSpectrum = std::make_unique<SpectrumRenderProgram<float>> (size);
    tectraSpectrum->setLineColour (ThemePalette::tectra);

    // The channel count of 2 must match the size of oscilloscopeChannels.
    oscilloscope = std::make_unique<OscilloscopeRenderProgram<float>> (size, 2);
    oscilloscope->setLineColour (ThemePalette::synthSpectrum);

    blob = std::make_unique<BlobRenderProgram> (processor);
}

VisualiserPrograms::~VisualiserPrograms() = default;

void VisualiserPrograms::prepare (double sampleRate)
{
    // The pointers are set in the constructor and not replaced here, so references handed out by
    // the getters stay valid.
    synthSpectrum->setSampleRate (sampleRate);
    samplerSpectrum->setSampleRate (sampleRate);
    tectraSpectrum->setSampleRate (sampleRate);
    oscilloscope->setSampleRate (sampleRate);
}

void VisualiserPrograms::pushSpectrum (SpectrumRenderProgram<float>& program, std::vector<const float*>& channel,
                                       const float* samples, int numSamples) noexcept
{
    if (samples == nullptr)
        return;

    // Fills the list's single existing slot, so nothing is allocated. The pointer is left in the
    // list afterwards but is overwritten before the next push.
    channel[0] = samples;
    program.pushSamples (channel, numSamples);
}

void VisualiserPrograms::pushSynthSpectrum (const float* samples, int numSamples) noexcept
{
    pushSpectrum (*synthSpectrum, synthChannel, samples, numSamples);
}

void VisualiserPrograms::pushSamplerSpectrum (const float* samples, int numSamples) noexcept
{
    pushSpectrum (*samplerSpectrum, samplerChannel, samples, numSamples);
}

void VisualiserPrograms::pushTectraSpectrum (const float* samples, int numSamples) noexcept
{
    pushSpectrum (*tectraSpectrum, tectraChannel, samples, numSamples);
}

void VisualiserPrograms::pushOscilloscope (const float* signal, const float* trigger, int numSamples) noexcept
{
    // One missing channel drops the whole block, which keeps signal and trigger the same length.
    if (signal == nullptr || trigger == nullptr)
        return;

    // The slot order is fixed: signal first, trigger second.
    oscilloscopeChannels[0] = signal;
    oscilloscopeChannels[1] = trigger;
    oscilloscope->pushSamples (oscilloscopeChannels, numSamples);
}

VisualiserPrograms& VisualiserPrograms::of (RumblixAudioProcessor& processor) noexcept
{
    // The processor's sink is always made by the factory ui/editor/PluginEntry registers.
    auto* sink = processor.getVisualiserSink();
    // Checked in debug builds only; in a release build the cast below relies on the sink having
    // this type.
    jassert (dynamic_cast<VisualiserPrograms*> (sink) != nullptr);
    return static_cast<VisualiserPrograms&> (*sink);
}
