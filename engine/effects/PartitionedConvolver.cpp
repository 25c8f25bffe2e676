#include "PartitionedConvolver.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
#endif

namespace orv
{
namespace
{
// FFTW's planner is not thread-safe: every plan of ours is made and destroyed under
// this lock, and FFTW's own planner lock is switched on once for plans made elsewhere
// (JUCE's FFTs) on other threads.
void makePlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}

// Switched on before main, ahead of any thread that plans.
[[maybe_unused]] const bool plannerIsThreadSafe = (makePlannerThreadSafe(), true);

std::mutex& plannerLock()
{
    makePlannerThreadSafe();
    static std::mutex lock;
    return lock;
}

constexpr std::size_t alignment = 64;
constexpr int floatsPerLine = static_cast<int> (alignment / sizeof (float));

int roundUpToLine (int n) { return (n + floatsPerLine - 1) / floatsPerLine * floatsPerLine; }

// sum += x h over n complex values held as separate real and imaginary arrays.
void multiplyAccumulate (const float* __restrict xr, const float* __restrict xi, const float* __restrict hr, const float* __restrict hi,
                         float* __restrict sr, float* __restrict si, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        const float a = xr[k], b = xi[k], c = hr[k], d = hi[k];
        sr[k] += a * c - b * d;
        si[k] += a * d + b * c;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
 #define ORV_HAS_WIDE_PATH 1
 #define ORV_WIDE __attribute__ ((target ("avx2,fma")))

/** The sum over the partitions p of history spectrum (newest - p) x response partition p,
    over `vectors` x 8 bins from `first`, into `spectrum` as interleaved complex values: the
    sums stay in registers over all partitions and are stored once, instead of passing
    through memory per partition. */
template <int vectors>
ORV_WIDE inline void sumPartitionsWide (const float* historyRe, const float* historyIm, const float* responseRe, const float* responseIm,
                                        int partitions, int stride, int newest, int first, float* spectrum) noexcept
{
    __m256 re[vectors], im[vectors];
#pragma GCC unroll 4
    for (int v = 0; v < vectors; ++v)
        re[v] = im[v] = _mm256_setzero_ps();
    int slot = newest;
    for (int p = 0; p < partitions; ++p)
    {
        const std::ptrdiff_t h = static_cast<std::ptrdiff_t> (p) * stride + first, x = static_cast<std::ptrdiff_t> (slot) * stride + first;
#pragma GCC unroll 4
        for (int v = 0; v < vectors; ++v)
        {
            const __m256 a = _mm256_load_ps (historyRe + x + 8 * v), b = _mm256_load_ps (historyIm + x + 8 * v);
            const __m256 c = _mm256_load_ps (responseRe + h + 8 * v), d = _mm256_load_ps (responseIm + h + 8 * v);
            re[v] = _mm256_fnmadd_ps (b, d, _mm256_fmadd_ps (a, c, re[v]));
            im[v] = _mm256_fmadd_ps (b, c, _mm256_fmadd_ps (a, d, im[v]));
        }
        slot = slot > 0 ? slot - 1 : partitions - 1;
    }
#pragma GCC unroll 4
    for (int v = 0; v < vectors; ++v)
    {
        // (r0 i0 r1 i1 | r4 i4 r5 i5) and (r2 i2 r3 i3 | r6 i6 r7 i7), their halves put in order.
        const __m256 low = _mm256_unpacklo_ps (re[v], im[v]), high = _mm256_unpackhi_ps (re[v], im[v]);
        float* out = spectrum + 2 * (first + 8 * v);
        _mm256_store_ps (out, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_store_ps (out + 8, _mm256_permute2f128_ps (low, high, 0x31));
    }
}

/** sumPartitionsWide over all `stride` bins (a multiple of 16), 32 at a time, then 16;
    `spectrum` holds 2 x stride floats (past the bins the sums are 0: so are both spectra). */
ORV_WIDE void sumPartitionsWide (const float* historyRe, const float* historyIm, const float* responseRe, const float* responseIm, int partitions,
                                 int stride, int newest, float* spectrum) noexcept
{
    int first = 0;
    for (; first + 32 <= stride; first += 32)
        sumPartitionsWide<4> (historyRe, historyIm, responseRe, responseIm, partitions, stride, newest, first, spectrum);
    if (first < stride)
        sumPartitionsWide<2> (historyRe, historyIm, responseRe, responseIm, partitions, stride, newest, first, spectrum);
}

/** out[i] = sum over j < taps of h[j] x[i - j] for `vectors` x 8 outputs, with the sums
    held in registers over all taps (x has taps - 1 earlier inputs before x[0]). */
template <int vectors>
ORV_WIDE inline void directBlockWide (const float* h, int taps, const float* x, float* out) noexcept
{
    __m256 sums[vectors];
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v)
        sums[v] = _mm256_setzero_ps();
    for (int j = 0; j < taps; ++j)
    {
        const __m256 hj = _mm256_broadcast_ss (h + j);
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v)
            sums[v] = _mm256_fmadd_ps (hj, _mm256_loadu_ps (x - j + 8 * v), sums[v]);
    }
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v)
        _mm256_storeu_ps (out + 8 * v, sums[v]);
}

/** The direct taps over n outputs: 64 at a time, then 8, then one by one. */
ORV_WIDE void directWide (const float* h, int taps, const float* x, float* out, int n) noexcept
{
    int i = 0;
    for (; i + 64 <= n; i += 64)
        directBlockWide<8> (h, taps, x + i, out + i);
    for (; i + 8 <= n; i += 8)
        directBlockWide<1> (h, taps, x + i, out + i);
    for (; i < n; ++i)
    {
        float sum = 0.0f;
        for (int j = 0; j < taps; ++j)
            sum += h[j] * x[i - j];
        out[i] = sum;
    }
}
#else
 #define ORV_HAS_WIDE_PATH 0
#endif
} // namespace

void PartitionedConvolver::AlignedFree::operator() (float* p) const noexcept { std::free (p); }

PartitionedConvolver::AlignedFloats PartitionedConvolver::allocate (std::size_t count)
{
    const std::size_t bytes = (std::max<std::size_t> (count, 1) * sizeof (float) + alignment - 1) / alignment * alignment;
    auto* p = static_cast<float*> (std::aligned_alloc (alignment, bytes));
    if (p == nullptr)
        throw std::bad_alloc();
    std::memset (p, 0, bytes);
    return AlignedFloats (p);
}

bool PartitionedConvolver::hasWidePath() noexcept
{
#if ORV_HAS_WIDE_PATH
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

// ---- stage ----

PartitionedConvolver::Stage::~Stage()
{
    const std::lock_guard<std::mutex> lock (plannerLock());
    if (forward != nullptr)
        fftwf_destroy_plan (forward);
    if (inverse != nullptr)
        fftwf_destroy_plan (inverse);
}

void PartitionedConvolver::Stage::build (const float* segment, int length, int blockSize)
{
    block = blockSize;
    bins = block + 1;
    stride = roundUpToLine (bins);
    partitions = (length + block - 1) / block;
    const auto spectra = static_cast<std::size_t> (partitions) * static_cast<std::size_t> (stride);
    responseRe = allocate (spectra);
    responseIm = allocate (spectra);
    historyRe = allocate (spectra);
    historyIm = allocate (spectra);
    sumRe = allocate (static_cast<std::size_t> (stride));
    sumIm = allocate (static_cast<std::size_t> (stride));
    timeIn = allocate (static_cast<std::size_t> (2 * block));
    spectrum = allocate (static_cast<std::size_t> (2 * stride));
    timeOut = allocate (static_cast<std::size_t> (2 * block));
    output = allocate (static_cast<std::size_t> (block));

    {
        // Out of place on aligned buffers: FFTW needs no scratch of its own when run.
        const std::lock_guard<std::mutex> lock (plannerLock());
        auto* complex = reinterpret_cast<fftwf_complex*> (spectrum.get());
        forward = fftwf_plan_dft_r2c_1d (2 * block, timeIn.get(), complex, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d (2 * block, complex, timeOut.get(), FFTW_ESTIMATE);
    }
    if (forward == nullptr || inverse == nullptr)
        throw std::bad_alloc();

    // Each partition's spectrum, zero-padded to twice the block, with the inverse
    // transform's 1 / size folded in.
    const float scale = 1.0f / static_cast<float> (2 * block);
    for (int p = 0; p < partitions; ++p)
    {
        std::fill (timeIn.get(), timeIn.get() + 2 * block, 0.0f);
        const int count = std::min (block, length - p * block);
        std::copy (segment + p * block, segment + p * block + count, timeIn.get());
        fftwf_execute (forward);
        float* re = responseRe.get() + p * stride;
        float* im = responseIm.get() + p * stride;
        for (int k = 0; k < bins; ++k)
        {
            re[k] = spectrum[(size_t) (2 * k)] * scale;
            im[k] = spectrum[(size_t) (2 * k + 1)] * scale;
        }
    }
    clear();
}

void PartitionedConvolver::Stage::clear() noexcept
{
    const auto spectra = static_cast<std::size_t> (partitions) * static_cast<std::size_t> (stride);
    std::fill (historyRe.get(), historyRe.get() + spectra, 0.0f);
    std::fill (historyIm.get(), historyIm.get() + spectra, 0.0f);
    std::fill (timeIn.get(), timeIn.get() + 2 * block, 0.0f);
    std::fill (output.get(), output.get() + block, 0.0f);
    newest = 0;
}

void PartitionedConvolver::Stage::runBlock (bool wide) noexcept
{
    fftwf_execute (forward);

    newest = newest + 1 < partitions ? newest + 1 : 0;
    float* xr = historyRe.get() + newest * stride;
    float* xi = historyIm.get() + newest * stride;
    for (int k = 0; k < bins; ++k)
    {
        xr[k] = spectrum[(size_t) (2 * k)];
        xi[k] = spectrum[(size_t) (2 * k + 1)];
    }

    // The newest input block meets partition 0, the one before it partition 1, ...
#if ORV_HAS_WIDE_PATH
    if (wide)
        sumPartitionsWide (historyRe.get(), historyIm.get(), responseRe.get(), responseIm.get(), partitions, stride, newest, spectrum.get());
    else
#endif
    {
        std::fill (sumRe.get(), sumRe.get() + stride, 0.0f);
        std::fill (sumIm.get(), sumIm.get() + stride, 0.0f);
        int slot = newest;
        for (int p = 0; p < partitions; ++p)
        {
            multiplyAccumulate (historyRe.get() + slot * stride, historyIm.get() + slot * stride, responseRe.get() + p * stride,
                                responseIm.get() + p * stride, sumRe.get(), sumIm.get(), stride);
            slot = slot > 0 ? slot - 1 : partitions - 1;
        }
        for (int k = 0; k < bins; ++k)
        {
            spectrum[(size_t) (2 * k)] = sumRe[(size_t) k];
            spectrum[(size_t) (2 * k + 1)] = sumIm[(size_t) k];
        }
    }
    (void) wide;

    fftwf_execute (inverse);
    std::copy (timeOut.get() + block, timeOut.get() + 2 * block, output.get());
    // The block just read becomes the previous one.
    std::copy (timeIn.get() + block, timeIn.get() + 2 * block, timeIn.get());
}

// ---- convolver ----

PartitionedConvolver::PartitionedConvolver() { plannerLock(); }
PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::load (const float* response, int length, bool allowWidePath)
{
    responseLength = std::max (0, length);
    widePath = allowWidePath && hasWidePath();
    taps = std::min (responseLength, directTaps);
    direct = allocate (directTaps);
    for (int j = 0; j < taps; ++j)
        direct[(size_t) j] = response[j];
    history = allocate (static_cast<std::size_t> (directTaps - 1 + headBlock));

    head.reset();
    tail.reset();
    const int headEnd = std::min (responseLength, tailBlock);
    if (headEnd > directTaps)
    {
        head = std::make_unique<Stage>();
        head->build (response + directTaps, headEnd - directTaps, headBlock);
    }
    if (responseLength > tailBlock)
    {
        tail = std::make_unique<Stage>();
        tail->build (response + tailBlock, responseLength - tailBlock, tailBlock);
    }
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    if (history != nullptr)
        std::fill (history.get(), history.get() + directTaps - 1 + headBlock, 0.0f);
    for (auto* stage : { head.get(), tail.get() })
        if (stage != nullptr)
            stage->clear();
    position = 0;
}

void PartitionedConvolver::process (const float* in, float* out, int n) noexcept
{
    if (history == nullptr)
    {
        std::fill (out, out + std::max (0, n), 0.0f);
        return;
    }

    constexpr int past = directTaps - 1;
    alignas (alignment) float chunkOut[headBlock];
    for (int done = 0; done < n;)
    {
        // Chunks never cross a head block boundary (tail blocks are whole head blocks).
        const int headPosition = position % headBlock;
        const int c = std::min (n - done, headBlock - headPosition);
        float* x = history.get();
        std::copy (in + done, in + done + c, x + past);

#if ORV_HAS_WIDE_PATH
        if (widePath)
            directWide (direct.get(), taps, x + past, chunkOut, c);
        else
#endif
        {
            std::fill (chunkOut, chunkOut + c, 0.0f);
            for (int j = 0; j < taps; ++j)
            {
                const float h = direct[(size_t) j];
                const float* xj = x + past - j;
                for (int i = 0; i < c; ++i)
                    chunkOut[i] += h * xj[i];
            }
        }

        if (head != nullptr)
        {
            std::copy (x + past, x + past + c, head->timeIn.get() + headBlock + headPosition);
            const float* y = head->output.get() + headPosition;
            for (int i = 0; i < c; ++i)
                chunkOut[i] += y[i];
        }
        if (tail != nullptr)
        {
            const int tailPosition = position % tailBlock;
            std::copy (x + past, x + past + c, tail->timeIn.get() + tailBlock + tailPosition);
            const float* y = tail->output.get() + tailPosition;
            for (int i = 0; i < c; ++i)
                chunkOut[i] += y[i];
        }

        std::memmove (x, x + c, sizeof (float) * past);
        std::copy (chunkOut, chunkOut + c, out + done);
        done += c;
        position = (position + c) % tailBlock;

        if (head != nullptr && position % headBlock == 0)
            head->runBlock (widePath);
        if (tail != nullptr && position == 0)
            tail->runBlock (widePath);
    }
}
} // namespace orv
