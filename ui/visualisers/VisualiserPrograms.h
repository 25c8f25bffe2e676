#pragma once

#include "engine/processor/VisualiserSink.h"
#include "ui/visualisers/programs/BlobRenderProgram.h"
#include "ui/visualisers/programs/OscilloscopeRenderProgram.h"
#include "ui/visualisers/programs/AnalyserRenderProgram.h"

#include <atomic>
#include <memory>

class RumblixAudioProcessor;

/** The processor's visualiser programs: three spectrum analysers (synth, sampler and
    sub-oscillator signals of the master section, in the palette's spectrum colours), the
    two-channel oscilloscope (signal and trigger) and the blob. They belong to the
    processor and outlive every editor; views only refer to them.

    Threads: construction and the getters on the message thread; prepare from the thread
    that prepares the processor (takes each program's render lock, while no push runs);
    the push functions on the audio thread only: they neither allocate nor lock, and a
    null channel pointer is ignored.
*/
class VisualiserPrograms : public VisualiserSink
{
public:
    static constexpr int defaultBufferSize = 20480;

    explicit VisualiserPrograms (juce::AudioProcessor& owner);
    ~VisualiserPrograms() override;

    /** The programs a processor feeds: its sink, which the GUI library's factory makes. */
    static VisualiserPrograms& of (RumblixAudioProcessor& processor) noexcept;

    /** Gives the four audio programs the new rate; their rings start empty. */
    void prepare (double sampleRate) override;

    void pushSynthSpectrum (const float* samples, int numSamples) noexcept override;
    void pushSamplerSpectrum (const float* samples, int numSamples) noexcept override;
    void pushTectraSpectrum (const float* samples, int numSamples) noexcept override;
    void pushOscilloscope (const float* signal, const float* trigger, int numSamples) noexcept override;

    int getBufferSize() const noexcept { return bufferSize.load(); }
    OscilloscopeRenderProgram<float>& getOscilloscope() noexcept { return *oscilloscope; }
    SpectrumRenderProgram<float>& getSynthSpectrum() noexcept { return *synthSpectrum; }
    SpectrumRenderProgram<float>& getSamplerSpectrum() noexcept { return *samplerSpectrum; }
    SpectrumRenderProgram<float>& getTectraSpectrum() noexcept { return *tectraSpectrum; }
    BlobRenderProgram& getBlob() noexcept { return *blob; }

private:
    static void pushSpectrum (SpectrumRenderProgram<float>& program, std::vector<const float*>& channel,
                              const float* samples, int numSamples) noexcept;

    juce::AudioProcessor& processor;
    std::atomic<int> bufferSize { defaultBufferSize };
    std::unique_ptr<OscilloscopeRenderProgram<float>> oscilloscope;
    std::unique_ptr<SpectrumRenderProgram<float>> synthSpectrum;
    std::unique_ptr<SpectrumRenderProgram<float>> samplerSpectrum;
    std::unique_ptr<SpectrumRenderProgram<float>> tectraSpectrum;
    std::unique_ptr<BlobRenderProgram> blob;

    // Channel lists sized here once, so the audio thread only fills them in.
    std::vector<const float*> synthChannel, samplerChannel, tectraChannel, oscilloscopeChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualiserPrograms)
};
