#pragma once

#include "AudioVisualizerRenderProgram.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>
#include <memory>

/** One spectrum analyser: collects fftSize samples from its ring, windows them
    (normalised Hamming), transforms them and maps the magnitudes logarithmically from
    20 Hz to 20 kHz onto 512 display values (0 at -80 dB and 1 at 0 dB against a
    full-scale reference, negative below the display). Between frames the values fall
    smoothly. The fragment shader draws them as a thin line over a fill.

    One channel. FFT order 10, 11 (default) or 12.

    Threads: setFFTOrder on the message thread (takes renderLock); setLineColour on any
    thread (colour lock); pushSamples on the audio thread; render and updateDisplay on
    the render thread under renderLock.
*/
template <typename SampleType>
class SpectrumRenderProgram : public AudioVisualizerRenderProgram<SampleType>
{
public:
    static constexpr int numDisplayValues = 512;

    explicit SpectrumRenderProgram (int bufferSize);

    /** Replaces the FFT, the window and the collected samples; the display restarts at -1. */
    void setFFTOrder (int order);
    int getFFTOrder() const noexcept { return fftOrder; }
    int getFFTSize() const noexcept { return fftSize; }

    void setLineColour (juce::Colour colour);
    juce::Colour getLineColour() const;

    /** Position p (0 to 1) on the display to the frequency shown there, in Hz. */
    std::function<float (float)> getFunctionGetFrequencyForNormalizedPosition() const;
    /** The inverse: a frequency in Hz to its position 0 to 1. */
    std::function<float (float)> getFunctionGetNormalizedPositionForFrequency() const;

    void viewportChanged (juce::Rectangle<float> viewport) override;

    /** Lets the values fall, then turns the ready samples into a new frame when fftSize
        of them are collected; returns true when the values must be uploaded. Called by
        render(); callable directly while no render runs. */
    bool updateDisplay();

    const std::array<float, numDisplayValues>& getDisplayValues() const noexcept { return displayValues; }
    float getPeak() const noexcept { return peak; }

    /** True while nothing further can change the picture without new audible samples:
        every value has fallen below the display and was uploaded so, and no audible
        sample waits for its transform. Written by updateDisplay; read by the view on
        the message thread. */
    bool isSettled() const noexcept { return settled.load(); }
    float getMinBin() const noexcept { return minBin; }
    float getMaxBin() const noexcept { return maxBin; }

protected:
    bool setupShaderPipeline (juce::OpenGLShaderProgram& program) override;
    void contextCreated() override;
    void contextClosing() override;
    void render() override;
    void sampleRateChanged() override;

private:
    using Base = AudioVisualizerRenderProgram<SampleType>;
    using UniformHolder = OpenGLUtil::RenderProgram::UniformHolder;

    void updateBinRange() noexcept;
    void computeFrame() noexcept;

    std::vector<SampleType> scratch;
    std::vector<SampleType*> destinations;
    int fftOrder = 11;
    int fftSize = 2048;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window;
    std::vector<float> fftData;
    int fftFill = 0;
    float binWidth = 0.0f;
    float minBin = 0.0f, maxBin = 0.0f;
    std::array<float, numDisplayValues> displayValues {};
    float peak = 0.0f;
    bool displayDirty = true;
    float uploadedPeak = -1.0f;      // the largest value the shader holds
    bool audibleSamplesWaiting = false; // collected for the next transform
    float viewportHeight = 0.0f;
    std::atomic<bool> settled { true };
    mutable std::mutex colourLock;
    std::atomic<bool> lineColourChanged { true };
    juce::Colour lineColour { 0xff1aff99 };
    UniformHolder lineColourUniform { "lineColour" };
    UniformHolder resolution { "resolution" };
    UniformHolder origin { "origin" };
};

extern template class SpectrumRenderProgram<float>;
