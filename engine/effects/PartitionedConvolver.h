#pragma once

#include <fftw3.h>

#include <cstddef>
#include <memory>

namespace orv
{
/** Zero-latency convolution of one channel with one impulse response (samples at the
    stream's rate). The first 64 taps run directly in the time domain; the rest of the
    response is split into 64-sample partitions up to sample 1024 and 1024-sample
    partitions beyond, each convolved by overlap-save in the frequency domain with one
    fused multiply-accumulate over the partitions. Every output sample is the exact
    sum x * h up to float rounding, with no delay, for any call length.

    Threads: load (allocates buffers and makes FFTW plans under one planner lock shared
    by all instances) and destruction on a loading thread, never the audio thread;
    process and reset on the audio thread, which they never allocate or wait on.
*/
class PartitionedConvolver
{
public:
    PartitionedConvolver();
    ~PartitionedConvolver();

    /** Builds the engine for a response of length samples (an empty response gives
        silence); the history starts empty. allowWidePath false keeps the portable
        arithmetic even where the processor has a wider one. */
    void load (const float* response, int length, bool allowWidePath = true);

    /** Clears the history (the response stays). */
    void reset() noexcept;

    /** Convolves n samples; in and out may be the same buffer. */
    void process (const float* in, float* out, int n) noexcept;

    int getResponseLength() const noexcept { return responseLength; }
    /** True when load chose the wider (AVX2/FMA) arithmetic for the direct taps and the
        multiply-accumulate. */
    bool usesWidePath() const noexcept { return widePath; }
    /** True when this processor runs the wider arithmetic. */
    static bool hasWidePath() noexcept;

    static constexpr int directTaps = 64;
    static constexpr int headBlock = 64;
    static constexpr int tailBlock = 1024;

private:
    struct AlignedFree
    {
        void operator() (float* p) const noexcept;
    };
    using AlignedFloats = std::unique_ptr<float[], AlignedFree>;
    static AlignedFloats allocate (std::size_t count);

    /** Partitions of block samples covering the response from lag block on: the output
        of the block being played is ready when the block before it has been read. */
    struct Stage
    {
        ~Stage();
        void build (const float* segment, int length, int blockSize);
        void clear() noexcept;
        /** The input block is complete: works out the next block's output. */
        void runBlock (bool wide) noexcept;

        int block = 0, bins = 0, stride = 0, partitions = 0, newest = 0;
        AlignedFloats responseRe, responseIm; // partitions x stride, scaled by 1 / transform size
        AlignedFloats historyRe, historyIm;   // ring of input spectra, partitions x stride
        AlignedFloats sumRe, sumIm;           // stride (the portable path's sums)
        AlignedFloats timeIn;                 // 2 block: the previous and the current input block
        AlignedFloats spectrum;               // 2 stride, interleaved complex
        AlignedFloats timeOut;                // 2 block
        AlignedFloats output;                 // block: what this stage adds to the block being played
        fftwf_plan forward = nullptr, inverse = nullptr;
    };

    int responseLength = 0, taps = 0, position = 0;
    bool widePath = false;
    AlignedFloats direct;  // taps, reversed
    AlignedFloats history; // directTaps - 1 earlier inputs, then the current chunk
    std::unique_ptr<Stage> head, tail;

    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;
};
} // namespace orv
