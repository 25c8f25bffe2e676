/*
 * Turns queued audio samples into a falling spectrum curve and draws it with a fragment shader.
 * Each render() first lets the display values fall, then moves the ready ring samples into
 * fftData; once that is full, computeFrame() transforms it, raises the values and marks them for
 * upload. The bin range depends on both FFT size and sample rate, so a change of either recomputes
 * it. The line colour has its own lock and flag, apart from renderLock.
 */
#include "AnalyserRenderProgram.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace juce::gl;

namespace
{
constexpr float logOf1000 = 6.9077554f;
constexpr float floorDb = -80.0f;
constexpr float topPadding = 20.0f; // the shader's TOP_PADDING, in device pixels
} // namespace

template <typename SampleType>
SpectrumRenderProgram<SampleType>::SpectrumRenderProgram (int bufferSize)
    : Base (bufferSize, 1), scratch ((size_t) Base::getFifoSize(), SampleType())
{
    // readSamples() writes through this pointer. scratch is as long as the ring, which holds at
    // most one sample less, so a full drain fits.
    destinations = { scratch.data() };
    setFFTOrder (11);
    this->addUniform (resolution);
    this->addUniform (origin);
    this->addUniform (lineColourUniform);
}

// The constructor relies on this call for the first bin range, because the base constructor's
// sampleRateChanged() cannot reach this class's override. The size comes first since the tables,
// the buffer and the range derive from it: order 11 gives 2048.
template <typename SampleType>
void SpectrumRenderProgram<SampleType>::setFFTOrder (int order)
{
    const std::lock_guard<std::mutex> lock (this->renderLock);
    fftOrder = order;
    fftSize = 1 << order;
    fft = std::make_unique<juce::dsp::FFT> (order);
    window = std::make_unique<juce::dsp::WindowingFunction<float>> ((size_t) fftSize,
                                                                     juce::dsp::WindowingFunction<float>::hamming,
                                                                     true);
    // Twice the FFT size, because the in-place transform needs the extra half as working space.
    fftData.assign ((size_t) (2 * fftSize), 0.0f);
    fftFill = 0;
    audibleSamplesWaiting = false;
    updateBinRange();
    displayValues.fill (-1.0f);
    displayDirty = true;
}

template <typename SampleType>
void SpectrumRenderProgram<SampleType>::sampleRateChanged()
{
    updateBinRange();
}

// At 44100 Hz and 2048 points a bin is about 21.5 Hz wide, so 20 Hz to 20 kHz spans bins 0.93 to
// 929. The upper limit keeps the index inside the transform at low sample rates.
template <typename SampleType>
void SpectrumRenderProgram<SampleType>::updateBinRange() noexcept
{
    binWidth = (float) Base::getSampleRate() / (float) fftSize;
    minBin = std::max (0.0f, 20.0f / binWidth);
    maxBin = std::min (20000.0f / binWidth, (float) (fftSize - 1));
}

template <typename SampleType>
void SpectrumRenderProgram<SampleType>::setLineColour (juce::Colour colour)
{
    const std::lock_guard<std::mutex> lock (colourLock);
    lineColour = colour;
    lineColourChanged.store (true);
}

template <typename SampleType>
juce::Colour SpectrumRenderProgram<SampleType>::getLineColour() const
{
    const std::lock_guard<std::mutex> lock (colourLock);
    return lineColour;
}

// Works out to 20 * 1000^p, the same spacing computeFrame() uses: 0.5 gives about 632 Hz.
template <typename SampleType>
std::function<float (float)> SpectrumRenderProgram<SampleType>::getFunctionGetFrequencyForNormalizedPosition() const
{
    return [] (float p) { return (std::exp (p * logOf1000) - 1.0f) / 999.0f * 19980.0f + 20.0f; };
}

template <typename SampleType>
std::function<float (float)> SpectrumRenderProgram<SampleType>::getFunctionGetNormalizedPositionForFrequency() const
{
    return [] (float f) { return std::log ((f - 20.0f) / 19980.0f * 999.0f + 1.0f) / logOf1000; };
}

template <typename SampleType>
bool SpectrumRenderProgram<SampleType>::setupShaderPipeline (juce::OpenGLShaderProgram& program)
{
    return program.addVertexShader (juce::String::fromUTF8 (BinaryData::Quad_vertex_glsl,
                                                            BinaryData::Quad_vertex_glslSize))
        && program.addFragmentShader (juce::String::fromUTF8 (BinaryData::Spectrum_Layered_frag_glsl,
                                                              BinaryData::Spectrum_Layered_frag_glslSize));
}

template <typename SampleType>
void SpectrumRenderProgram<SampleType>::contextCreated()
{
    // A new context's shader holds neither colour nor values, so both must be sent again.
    lineColourChanged.store (true);
    displayDirty = true;
}

template <typename SampleType>
void SpectrumRenderProgram<SampleType>::contextClosing()
{
}

template <typename SampleType>
void SpectrumRenderProgram<SampleType>::viewportChanged (juce::Rectangle<float> viewport)
{
    this->setUniform (resolution, viewport.getWidth(), viewport.getHeight());
    this->setUniform (origin, viewport.getX(), viewport.getY());
    viewportHeight = viewport.getHeight();
}

template <typename SampleType>
bool SpectrumRenderProgram<SampleType>::updateDisplay()
{
    // Fall-off: fast for high values, slow near the bottom once the peak is low. The fast
    // fall stops at the bottom edge but never lifts a value that is already below it.
    const float previousPeak = peak;
    peak = -1.0f;

    for (auto& v : displayValues)
    {
        // The previous call's peak picks one speed for the whole curve. The fast fall follows a
        // smoothstep: 1.0 loses 0.06 per call, 0.5 loses 0.03. The slow one takes 0.012 per call,
        // about 84 calls from 0 down to -1.
        if (previousPeak > 0.36f)
        {
            if (v <= 0.0f)
            {
                peak = std::max (peak, v);
                continue;
            }

            const float c = juce::jlimit (0.0f, 1.0f, v);
            v = std::max (0.0f, v - 0.06f * c * c * (3.0f - 2.0f * c));
        }
        else
        {
            v = std::max (-1.0f, v - 0.012f);
        }

        peak = std::max (peak, v);
    }

    const int ready = Base::getNumReady();

    if (ready > 0)
    {
        int g = this->readSamples (destinations, ready);

        if (fftFill + g > fftSize)
        {
            if (g > fftSize)
            {
                g = fftSize;
                fftFill = 0;
            }
            else
            {
                // Shifts the newest samples to the front so the block ends exactly at fftSize.
                // With 1800 collected, 512 new and a size of 2048, 1536 are kept and the transform
                // runs at once.
                const int keep = fftSize - g;
                std::copy (fftData.begin() + (fftFill - keep), fftData.begin() + fftFill, fftData.begin());
                fftFill = keep;
            }
        }

        for (int i = 0; i < g; ++i)
        {
            const auto sample = (float) scratch[(size_t) i];
            fftData[(size_t) (fftFill + i)] = sample;
            audibleSamplesWaiting = audibleSamplesWaiting || std::abs (sample) > 0.0001f;
        }

        fftFill += g;

        if (fftFill == fftSize)
            computeFrame();
    }

    const bool upload = displayDirty;
    displayDirty = false;

    // Remembers what the shader now shows, which can lag behind the values: falling alone does not
    // set displayDirty.
    if (upload)
        uploadedPeak = peak;

    settled.store (peak <= -1.0f && uploadedPeak <= -1.0f && ! audibleSamplesWaiting);
    return upload;
}

template <typename SampleType>
void SpectrumRenderProgram<SampleType>::computeFrame() noexcept
{
    window->multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
    fft->performFrequencyOnlyForwardTransform (fftData.data());

    // Level that counts as 0 dB, about 66.2 dB for 2048 points.
    const float reference = std::max (floorDb, 20.0f * std::log10 ((float) fftSize));

    for (int i = 0; i < numDisplayValues; ++i)
    {
        // x runs from 1 to 1000, so the first value lands on minBin and the last on maxBin, with
        // low frequencies spread widest.
        const float x = std::exp ((float) i / (float) (numDisplayValues - 1) * logOf1000);
        const float bin = (x - 1.0f) / 999.0f * (maxBin - minBin) + minBin;
        const float below = std::floor (bin);
        const int lo = below < 1.0f ? 0 : (int) below;
        const int hi = std::min ((int) std::ceil (bin), fftSize - 1);
        const float m = fftData[(size_t) lo] + (fftData[(size_t) hi] - fftData[(size_t) lo]) * (bin - below);
        const float db = m > 0.0f ? std::max (floorDb, 20.0f * std::log10 (m)) : floorDb;
        const float r = db - reference;
        // Maps -80..0 dB to 0..1 and clips louder input to 1. For 2048 points a magnitude of 1024
        // is 6 dB under the reference and gives about 0.92.
        const float w = r < floorDb ? 0.0f : (std::min (r, 0.0f) - floorDb) / -floorDb;

        auto& value = displayValues[(size_t) i];

        // Rises are immediate, falls are left to updateDisplay(). Zero is excluded so that silence
        // cannot lift a value already below the display.
        if (w >= std::numeric_limits<float>::min() && w > value)
            value = w;

        peak = std::max (peak, value);
    }

    displayDirty = true;
    // The transform has overwritten the samples, so the next frame collects a full new set without
    // overlap.
    fftFill = 0;
    audibleSamplesWaiting = false;
    std::fill (fftData.begin(), fftData.end(), 0.0f);
}

template <typename SampleType>
void SpectrumRenderProgram<SampleType>::render()
{
    if (updateDisplay())
        this->setUniform (this->audioVisualData, displayValues.data(), numDisplayValues);

    bool expected = true;

    // The flag is cleared before the colour is read, so a colour set in between raises it again
    // and is sent next frame.
    if (lineColourChanged.compare_exchange_strong (expected, false) && lineColourUniform.uniform != nullptr)
    {
        const std::lock_guard<std::mutex> lock (colourLock);
        this->setUniform (lineColourUniform, lineColour.getFloatRed(), lineColour.getFloatGreen(),
                          lineColour.getFloatBlue());
    }

    // With every value at the bottom (-1) the line lies a whole view height below the
    // view, far beyond its edge and glow, and no fill is above it: every fragment would
    // be fully transparent, so the draw is skipped (the largest cost of a software renderer).
    if (uploadedPeak <= -1.0f && viewportHeight > 2.0f * topPadding)
        return;

    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
}

template class SpectrumRenderProgram<float>;
