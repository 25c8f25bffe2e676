#pragma once

#include "ui/visualisers/opengl/RenderProgram.h"

#include <algorithm>
#include <atomic>
#include <vector>

/** Base of the render programs that draw audio: a lock-free single-producer,
    single-consumer ring of samples per channel, filled by the audio thread after every
    processed block and drained by the render thread once per frame; a counter of
    audible blocks the views use to decide whether to keep drawing; the sample rate;
    and the uniform "audioVisualData" through which subclasses hand their display values
    to the fragment shader.

    Each ring holds at most fifoSize - 1 samples. When a block does not fit, the writer
    drops the oldest samples. It never overwrites samples the reader is copying: while a
    read is in progress (a flag packed with the read index) the writer keeps only the
    newest samples of its block that fit in the free space instead.

    Threads: pushSamples on the audio thread (no allocation, no lock, no wait);
    readSamples on the render thread inside render(); setSampleRate from the thread that
    prepares the processor, under renderLock, while no push runs.
*/
template <typename SampleType>
class AudioVisualizerRenderProgram : public OpenGLUtil::RenderProgram
{
public:
    AudioVisualizerRenderProgram (int bufferSize, int numChannels);
    ~AudioVisualizerRenderProgram() override;

    /** Copies one block per channel into the rings. A block with the wrong number of
        channels is ignored; one of fifoSize samples or more keeps its newest
        fifoSize - 1 samples. */
    void pushSamples (const std::vector<const SampleType*>& channels, int numSamples) noexcept;

    /** Moves up to maxSamples samples per channel out of the rings into destinations;
        returns the number moved (0 for the wrong number of destinations). */
    int readSamples (const std::vector<SampleType*>& destinations, int maxSamples) noexcept;

    /** Samples ready to read per channel. */
    int getNumReady() const noexcept;
    int getFifoSize() const noexcept { return fifoSize; }
    int getNumChannels() const noexcept { return numChannels; }
    /** Audible blocks pushed so far (a peak above 0.0001 in any shown channel). */
    int getPushCounter() const noexcept { return pushCounter.load(); }
    /** The first channels, whose audio the display shows (all unless a subclass says). */
    int getNumShownChannels() const noexcept { return numShownChannels; }

    /** Under renderLock: stores the rate, empties the rings and calls sampleRateChanged(). */
    void setSampleRate (double rate);
    double getSampleRate() const noexcept { return sampleRate.load(); }

protected:
    /** Called under renderLock whenever the sample rate is set, and once at construction. */
    virtual void sampleRateChanged();

    /** Only the first `count` channels make a block audible: a channel that only places
        what the others draw (a trigger) changes nothing on screen by itself. Construction
        only, before any push. */
    void setNumShownChannels (int count) noexcept { numShownChannels = std::clamp (count, 0, numChannels); }

    UniformHolder audioVisualData { "audioVisualData" };

private:
    static constexpr int busyFlag = 1;

    int wrap (int index) const noexcept { return index >= fifoSize ? index - fifoSize : index; }
    int distance (int from, int to) const noexcept { return to >= from ? to - from : to - from + fifoSize; }

    const int fifoSize;
    // The read index shifted left by one, with busyFlag set while the reader copies.
    std::atomic<int> readState { 0 };
    std::atomic<int> writeIndex { 0 };
    const int numChannels;
    int numShownChannels = numChannels;
    std::vector<SampleType*> channelBuffers;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> pushCounter { 0 };
};

extern template class AudioVisualizerRenderProgram<float>;
