#include "AudioVisualizerRenderProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

template <typename SampleType>
AudioVisualizerRenderProgram<SampleType>::AudioVisualizerRenderProgram (int bufferSize, int channels)
    : fifoSize (std::max (bufferSize, 2)), numChannels (std::max (channels, 0))
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* ring = static_cast<SampleType*> (std::calloc ((size_t) fifoSize, sizeof (SampleType)));

        if (ring == nullptr)
        {
            for (auto* allocated : channelBuffers)
                std::free (allocated);

            throw std::bad_alloc();
        }

        channelBuffers.push_back (ring);
    }

    addUniform (audioVisualData);

    const std::lock_guard<std::mutex> lock (renderLock);
    sampleRateChanged();
}

template <typename SampleType>
AudioVisualizerRenderProgram<SampleType>::~AudioVisualizerRenderProgram()
{
    for (auto* ring : channelBuffers)
        std::free (ring);
}

template <typename SampleType>
void AudioVisualizerRenderProgram<SampleType>::pushSamples (const std::vector<const SampleType*>& channels,
                                                            int numSamples) noexcept
{
    if ((int) channels.size() != numChannels || numSamples <= 0)
        return;

    // A block that cannot fit keeps its newest fifoSize - 1 samples.
    const int skip = std::max (0, numSamples - (fifoSize - 1));
    const int n = numSamples - skip;
    const int write = writeIndex.load (std::memory_order_relaxed);
    int toWrite = n;

    for (int attempt = 0;; ++attempt)
    {
        const int state = readState.load (std::memory_order_acquire);
        const int read = state >> 1;
        const int used = distance (read, write);
        const int freeSpace = fifoSize - 1 - used;

        if (freeSpace >= n)
            break;

        if ((state & busyFlag) != 0 || attempt == 3)
        {
            // The reader is copying the oldest samples: keep what fits of the newest.
            toWrite = freeSpace;
            break;
        }

        // Drop as many of the oldest samples as the block holds (all of them when the
        // ring holds fewer), so the whole block fits.
        const int drop = std::min (n, used);
        int expected = state;

        if (readState.compare_exchange_strong (expected, wrap (read + drop) << 1, std::memory_order_acq_rel))
            break;
    }

    if (toWrite > 0)
    {
        const int offset = skip + n - toWrite;
        const int first = std::min (toWrite, fifoSize - write);
        const int second = toWrite - first;

        for (int c = 0; c < numChannels; ++c)
        {
            const SampleType* source = channels[(size_t) c] + offset;
            SampleType* ring = channelBuffers[(size_t) c];
            std::memcpy (ring + write, source, (size_t) first * sizeof (SampleType));

            if (second > 0)
                std::memcpy (ring, source + first, (size_t) second * sizeof (SampleType));
        }

        writeIndex.store (wrap (write + toWrite), std::memory_order_release);
    }

    // The block counts when any sample of any shown channel is above the floor (a sample
    // that is not a number never is): the first one found settles it.
    bool audible = false;
    for (int c = 0; c < numShownChannels && ! audible; ++c)
    {
        const SampleType* source = channels[(size_t) c];
        for (int i = 0; i < numSamples && ! audible; ++i)
            audible = std::abs (source[i]) > (SampleType) 0.0001;
    }
    if (audible) // this thread is the counter's only writer: no locked increment needed
        pushCounter.store (pushCounter.load (std::memory_order_relaxed) + 1, std::memory_order_release);
}

template <typename SampleType>
int AudioVisualizerRenderProgram<SampleType>::readSamples (const std::vector<SampleType*>& destinations,
                                                           int maxSamples) noexcept
{
    if ((int) destinations.size() != numChannels || (int) channelBuffers.size() != numChannels || maxSamples <= 0)
        return 0;

    // Claim the ready samples: the writer does not move the read index while the flag is set.
    int state = readState.load (std::memory_order_acquire);

    while (! readState.compare_exchange_weak (state, state | busyFlag, std::memory_order_acq_rel))
    {
    }

    const int read = state >> 1;
    const int write = writeIndex.load (std::memory_order_acquire);
    const int n = std::min (maxSamples, distance (read, write));
    const int first = std::min (n, fifoSize - read);
    const int second = n - first;

    for (int c = 0; c < numChannels; ++c)
    {
        const SampleType* ring = channelBuffers[(size_t) c];
        std::memcpy (destinations[(size_t) c], ring + read, (size_t) first * sizeof (SampleType));

        if (second > 0)
            std::memcpy (destinations[(size_t) c] + first, ring, (size_t) second * sizeof (SampleType));
    }

    readState.store (wrap (read + n) << 1, std::memory_order_release);
    return n;
}

template <typename SampleType>
int AudioVisualizerRenderProgram<SampleType>::getNumReady() const noexcept
{
    return distance (readState.load (std::memory_order_acquire) >> 1, writeIndex.load (std::memory_order_acquire));
}

template <typename SampleType>
void AudioVisualizerRenderProgram<SampleType>::setSampleRate (double rate)
{
    const std::lock_guard<std::mutex> lock (renderLock);
    sampleRate.store (rate);
    writeIndex.store (0);
    readState.store (0);
    sampleRateChanged();
}

template <typename SampleType>
void AudioVisualizerRenderProgram<SampleType>::sampleRateChanged()
{
}

template class AudioVisualizerRenderProgram<float>;
