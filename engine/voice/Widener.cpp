/*
 * Widens a stereo pair by adding filtered, partly delayed and swapped bands to the dry input. Band
 * 0 filters each channel first and feeds bands 1 to 5; the left bands then pass through delays,
 * and two complementary sums of left and right bands are mixed into the outputs. The calls go in
 * order: prepare stores the rate, updateFilters builds coefficients from it and clears the state,
 * and process works in chunks that fit the band buffers.
 */
#include "Widener.h"

namespace orvdsp
{
namespace
{
    constexpr float delayTimes[] = { 0.035f, 0.03f, 0.025f, 0.022f, 0.02f, 0.018f, 0.015f };
}

Widener::Widener()
{
    bands = { Band { 1, 300.0f, 2.1f, 1.0f },  Band { 4, 500.0f, 1.1f, 1.0f },  Band { 4, 1000.0f, 2.1f, 1.0f },
              Band { 4, 4000.0f, 2.1f, 1.0f }, Band { 4, 6000.0f, 2.1f, 1.0f }, Band { 1, 9600.0f, 0.707f, 1.0f } };

    for (int b = 0; b < numBands; ++b)
    {
        // b0 = 1, b1 = 0, a0 = 1, a1 = 0 gives y = x, so the filters have usable coefficients
        // before a sample rate is known. Both channels can share the object because each filter
        // keeps its own state.
        auto passThrough = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 1.0f, 0.0f);
        leftFilters[(size_t) b].coefficients = passThrough;
        rightFilters[(size_t) b].coefficients = passThrough;
        leftBuffers[(size_t) b].setSize (1, bandBlock);
        rightBuffers[(size_t) b].setSize (1, bandBlock);
        if (b > 0)
        {
            delayedBuffers[(size_t) b].setSize (1, bandBlock);
            // Indexed by band number: band 1 gets 0.03 and band 5 gets 0.018.
            leftDelays[(size_t) b].delayTime = delayTimes[b];
            leftDelays[(size_t) b].disabled = false;
        }
    }
}

Widener::~Widener() = default;

juce::dsp::IIR::Coefficients<float>::Ptr Widener::makeCoefficients (const Band& band, double sampleRate)
{
    using C = juce::dsp::IIR::Coefficients<float>;
    // Rounded to float precision first; whole rates such as 44100 or 96000 come through unchanged.
    const double rate = (double) (float) sampleRate;
    switch (band.type)
    {
        case 0: return new C (1.0f, 0.0f, 1.0f, 0.0f);
        case 1: return C::makeHighPass (rate, band.frequency, band.q);
        case 2: return C::makeFirstOrderHighPass (rate, band.frequency);
        case 3: return C::makeLowShelf (rate, band.frequency, band.q, band.gain);
        case 4: return C::makeBandPass (rate, band.frequency, band.q);
        case 5: return C::makeAllPass (rate, band.frequency, band.q);
        case 6: return C::makeFirstOrderAllPass (rate, band.frequency);
        case 7: return C::makeNotch (rate, band.frequency, band.q);
        case 8: return C::makePeakFilter (rate, band.frequency, band.q, band.gain);
        case 9: return C::makeHighShelf (rate, band.frequency, band.q, band.gain);
        case 10: return C::makeFirstOrderLowPass (rate, band.frequency);
        case 11: return C::makeLowPass (rate, band.frequency, band.q);
        default: return nullptr;
    }
}

void Widener::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    for (int b = 0; b < numBands; ++b)
    {
        leftFilters[(size_t) b].reset();
        rightFilters[(size_t) b].reset();
        if (b > 0)
            leftDelays[(size_t) b].prepare ({ spec.sampleRate, (juce::uint32) bandBlock, 1 });
    }
}

void Widener::updateFilters()
{
    for (int b = 0; b < numBands; ++b)
    {
        // Without a positive rate, or for an unknown band type, the filters keep the coefficients
        // they have and only their state is cleared.
        if (spec.sampleRate > 0.0)
            if (auto coefficients = makeCoefficients (bands[(size_t) b], spec.sampleRate))
            {
                leftFilters[(size_t) b].coefficients = coefficients;
                rightFilters[(size_t) b].coefficients = coefficients;
            }
        // Reset follows the assignment because JUCE sizes a filter's state by the order of its
        // coefficients: the change from the first-order pass-through to a second-order band
        // allocates here and not in the first processSample.
        leftFilters[(size_t) b].reset();
        rightFilters[(size_t) b].reset();
        if (b > 0)
        {
            leftDelays[(size_t) b].reset();
            delayedBuffers[(size_t) b].clear();
        }
    }
    width.setCurrentAndTargetValue (0.0f);
}

void Widener::process (const float* leftIn, const float* rightIn, float* leftOut, float* rightOut, int numSamples,
                       float newWidth) noexcept
{
    width.setTargetValue (newWidth);
    for (int done = 0; done < numSamples; done += bandBlock)
    {
        // The band buffers hold 64 samples, so a block of 100 runs as 64 and then 36, with filter
        // and delay state carried across.
        const int n = juce::jmin (bandBlock, numSamples - done);
        processChunk (leftIn + done, rightIn + done, leftOut + done, rightOut + done, n);
    }
}

void Widener::processChunk (const float* leftIn, const float* rightIn, float* leftOut, float* rightOut, int n) noexcept
{
    auto run = [n] (juce::dsp::IIR::Filter<float>& filter, const float* in, juce::AudioBuffer<float>& out) {
        float* target = out.getWritePointer (0);
        for (int i = 0; i < n; ++i)
            target[i] = filter.processSample (in[i]);
        // Flushes tiny leftover state, so a decaying tail does not leave the filter working on
        // denormals.
        filter.snapToZero();
    };

    // Band 0 has to run first, as its output is the input of the other bands.
    run (leftFilters[0], leftIn, leftBuffers[0]);
    run (rightFilters[0], rightIn, rightBuffers[0]);
    for (size_t b = 1; b < (size_t) numBands; ++b)
    {
        run (leftFilters[b], leftBuffers[0].getReadPointer (0), leftBuffers[b]);
        run (rightFilters[b], rightBuffers[0].getReadPointer (0), rightBuffers[b]);
        delayedBuffers[b].copyFrom (0, 0, leftBuffers[b], 0, 0, n);
        float* channels[] = { delayedBuffers[b].getWritePointer (0) };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
        leftDelays[b].process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    auto R = [this] (size_t b, int i) { return rightBuffers[b].getSample (0, i); };
    auto DL = [this] (size_t b, int i) { return delayedBuffers[b].getSample (0, i); };

    for (int i = 0; i < n; ++i)
    {
        const float x = width.getNextValue();
        // sa takes the odd bands from the delayed left and the even ones from the right; sb makes
        // the opposite choice.
        const float sa = DL (1, i) + R (2, i) + DL (3, i) + R (4, i) + DL (5, i);
        const float sb = R (1, i) + DL (2, i) + R (3, i) + DL (4, i) + R (5, i);
        // At x = 0 this gives c1 = 1, c2 = 0 and g = 1, so the output equals the input. At x = 0.9
        // it gives c1 = 0.955, c2 = 0.36 and g = 0.775: the overall gain falls as the band share
        // grows.
        const double c1 = 0.95 + (double) (0.05f * (1.0f - x));
        const double c2 = (double) (0.4f * (1.0f - (1.0f - x)));
        const float g = 0.75f + 0.25f * (1.0f - x);
        // The dry sample is read before the output is written, so an output may share memory with
        // its own channel's input.
        leftOut[i] = g * (float) (c1 * (double) leftIn[i] + c2 * (double) (sb + 0.2f * (x * sa)));
        rightOut[i] = g * (float) (c1 * (double) rightIn[i] + c2 * (double) (sa + 0.2f * (x * sb)));
    }
}
} // namespace orvdsp
