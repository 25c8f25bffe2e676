/*
 * Estimates the pitch of a sample by autocorrelation and stores the result, with a new identifier,
 * in the sample. findPitch transforms the start of the first channel, turns the power spectrum
 * back into lags, refines the peaks found there and converts the chosen lag to a frequency. It
 * returns 0 for no usable pitch, and analyze relies on that to choose between the detected values
 * and the fallback ones.
 */
#include "AudioAnalyzer.h"

#include "OouraFFT.h"
#include "engine/voice/Sample.h"

#include <cmath>
#include <vector>

namespace
{
struct Peak
{
    // Lag in samples, with a fraction once refined.
    float position;
    float value;
};

/** Local maxima of the autocorrelation's positive lobes after its first zero crossing. */
std::vector<int> findCandidates (const std::vector<float>& r)
{
    // The last lag is never a candidate, because the peak test reads the neighbour after it.
    const int last = (int) r.size() - 1;

    // The search starts after the first zero crossing, never later than a third of the lags.
    int s0 = last / 3;
    for (int i = 0; i < last / 3; ++i)
        if (r[(size_t) i] <= 0.0f)
        {
            s0 = i;
            break;
        }

    // Stays at last when no positive lag follows, which skips the main loop and returns an empty
    // list.
    int i = last;
    for (int k = s0; k < last; ++k)
        if (r[(size_t) k] > 0.0f)
        {
            i = k;
            break;
        }
    // The peak test also reads the lag before, so the search cannot begin at 0.
    i = juce::jmax (i, 1);

    std::vector<int> candidates;
    while (i < last)
    {
        int best = -1;
        for (; i < last; ++i)
        {
            const float v = r[(size_t) i];
            // Greater than the left but only not less than the right: a flat top counts once, at
            // its first sample. Each lobe yields its highest peak, the earliest one on a tie.
            if (v > r[(size_t) i - 1] && v >= r[(size_t) i + 1] && (best < 0 || v > r[(size_t) best]))
                best = i;
            if (r[(size_t) i + 1] <= 0.0f)
                break; // the lobe ends here
        }

        if (best >= 0)
            candidates.push_back (best);

        if (i >= last)
            break;

        for (++i; i < last && r[(size_t) i] <= 0.0f; ++i)
        {
        }
    }

    return candidates;
}
} // namespace

float AudioAnalyzer::findPitch (const float* x, int numSamples, double sampleRate)
{
    if (x == nullptr || numSamples <= 0)
        return 0.0f;

    // Ends as the largest power of two not above numSamples: 1000 gives 512 and 1024 gives 1024.
    // Input shorter than the transform is padded with zeros.
    int n = 1;
    while (n <= numSamples / 2)
        n *= 2;

    std::vector<float> input ((size_t) transformSize, 0.0f);
    std::copy (x, x + juce::jmin (n, transformSize), input.begin());

    std::vector<float> re ((size_t) transformSize, 0.0f), im ((size_t) transformSize, 0.0f);
    std::vector<float> r ((size_t) transformSize, 0.0f);

    audiofft::OouraFFT fft;
    fft.init ((size_t) transformSize);
    fft.fft (input.data(), re.data(), im.data());

    // The inverse of the power spectrum is the circular autocorrelation (not divided by the size).
    for (int k = 0; k < transformSize; ++k)
    {
        re[(size_t) k] = re[(size_t) k] * re[(size_t) k] + im[(size_t) k] * im[(size_t) k];
        im[(size_t) k] = 0.0f;
    }
    fft.ifft (r.data(), re.data(), im.data());

    float highest = -1e37f;
    std::vector<Peak> peaks;
    for (const int p : findCandidates (r))
    {
        const float v = r[(size_t) p];
        highest = juce::jmax (highest, v);
        if (v <= 0.1f)
            continue;

        const float before = r[(size_t) p - 1];
        const float after = r[(size_t) p + 1];
        // Fits a parabola through the peak and its neighbours. With 0.6, 1.0 and 0.8, c = -0.6 and
        // d = -0.2, so the peak moves by +0.167 samples and rises to about 1.008.
        const float c = after + before - 2.0f * v;
        const float d = before - after;
        Peak peak { (float) p, v };
        if (c != 0.0f)
            peak = { (float) p + d / (2.0f * c), v + d * d / (-8.0f * c) };
        peaks.push_back (peak);
        highest = juce::jmax (highest, peak.value);
    }

    if (peaks.empty())
        return 0.0f;

    // Multiples of the period peak almost as high as the period itself, so the first peak within
    // 87 percent of the highest wins. With 0.95 at lag 100 and 1.0 at lag 200, a rate of 44100
    // gives 441 Hz and not 220.5.
    const auto threshold = (float) ((double) highest * 0.87);
    const auto rate = (float) (int) sampleRate;
    for (const auto& peak : peaks)
        if (peak.value >= threshold)
        {
            const float f = rate / peak.position;
            // Later peaks have longer lags and so lower pitches, which is why a result that is too
            // low ends the search.
            return f > lowestPitch ? f : 0.0f;
        }

    return 0.0f;
}

int AudioAnalyzer::noteForFrequency (float frequency)
{
    // Equal-tempered MIDI numbering: 440 Hz gives 69 and 880 Hz gives 81.
    auto q = (float) (12.0 * std::log ((double) frequency / 440.0) / std::log (2.0) + 69.0);
    // Written as a negation so that NaN takes this branch too, as does the minus infinity from a
    // frequency of 0.
    if (! (q > 0.0f))
        q = 1.0f;
    return (int) std::floor ((double) q + 1.5e-8 + 0.5);
}

juce::String AudioAnalyzer::createUuid()
{
    juce::Random random;
    juce::uint8 bytes[16];
    for (auto& b : bytes)
        b = (juce::uint8) (((juce::uint32) random.nextInt() >> 24) & 0xff);

    const char* hex = "0123456789abcdef";
    juce::String text;
    for (int k = 0; k < 16; ++k)
    {
        if (k == 4 || k == 6 || k == 8 || k == 10)
            text << "-";

        // Byte 6 has its high digit replaced by the version, 4, and byte 8 by one of 8, 9, a or b,
        // as a random UUID requires: 0xC7 prints as "47" and 0xF2 as "b2".
        const int high = bytes[k] >> 4;
        const int low = bytes[k] & 15;
        if (k == 6)
            text << "4";
        else if (k == 8)
            text << "89ab"[high & 3];
        else
            text << hex[high];
        text << hex[low];
    }
    return text;
}

void AudioAnalyzer::analyze (orv::Sample& sample) const
{
    float pitch = 0.0f;
    if (sample.audio != nullptr && sample.audio->getNumChannels() > 0)
    {
        // The stored length may exceed the buffer, so the smaller of the two bounds the read; a
        // length of 0 leads to the fallback.
        const int available = juce::jmin (sample.length, sample.audio->getNumSamples());
        pitch = findPitch (sample.audio->getReadPointer (0), available, sample.sampleRate);
    }

    if (pitch > 0.0f)
    {
        const int note = noteForFrequency (pitch);
        sample.descriptor.detectedPitch = (double) pitch;
        sample.descriptor.midiNote = juce::String (note);
        sample.rootNote = note;
        sample.rootFrequency = (double) pitch;
        sample.noPitchDetected = false;
    }
    else
    {
        sample.descriptor.detectedPitch = fallbackPitch;
        sample.rootNote = fallbackNote;
        sample.rootFrequency = (double) (float) fallbackPitch;
        sample.noPitchDetected = true;
    }

    // Assigned on both paths, so analyzing a sample again gives it a new identifier.
    sample.descriptor.uuid = createUuid();
}
