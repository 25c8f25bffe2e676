#pragma once

/** What the processor feeds its visualisers: the rate at prepare, and after each
    sub-block the master section's three spectra and the oscilloscope pair. The GUI
    library registers the implementation (the visualiser programs) with the processor,
    so the engine builds without any GUI or OpenGL code of its own.

    Threads: prepare from the thread that prepares the processor; the pushes on the
    audio thread only, where they neither allocate nor lock; a null channel is ignored.
*/
class VisualiserSink
{
public:
    virtual ~VisualiserSink() = default;

    virtual void prepare (double sampleRate) = 0;
    virtual void pushSynthSpectrum (const float* samples, int numSamples) noexcept = 0;
    virtual void pushSamplerSpectrum (const float* samples, int numSamples) noexcept = 0;
    virtual void pushTectraSpectrum (const float* samples, int numSamples) noexcept = 0;
    virtual void pushOscilloscope (const float* signal, const float* trigger, int numSamples) noexcept = 0;
};
