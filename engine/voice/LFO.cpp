#include "LFO.h"

#include "VoiceDspHelpers.h"
#include "engine/graph/ModuleBinder.h"

#include "BinaryData.h"
#include "shared/dsp/CpuFeatures.h"

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 // AVX2 without FMA: every product and sum rounds as in the plain loop.
 #define ORV_LFO_WIDE __attribute__ ((target ("avx2")))
#endif

namespace orv
{
namespace
{
constexpr float cycle = static_cast<float> (LFO::tableLength);

/** x wrapped into [0, period): the remainder taken towards minus infinity, so a
    negative count or position (a host pre-roll, a jump backwards) still lands inside
    the table. */
float wrapPositive (float x, float period) noexcept
{
    // The common cases without fmod, exactly its result: x below one period is its own
    // remainder, and below two periods x - period is exact (the operands are within a
    // factor of two).
    if (x >= 0.0f && x < period)
        return x;
    if (x >= period && x < period + period)
        return x - period;

    float r = std::fmod (x, period);
    if (r < 0.0f)
        r += period;
    if (! (r < period) || ! (r >= 0.0f)) // rounding up to the period, or NaN
        r = 0.0f;
    return r;
}

float readTable (const std::vector<float>* table, int index) noexcept
{
    if (table == nullptr || index < 0 || static_cast<size_t> (index) >= table->size())
        return 0.0f;
    return (*table)[static_cast<size_t> (index)];
}

/** Samples in one 4/4 bar at a rate and tempo, single precision, kept in a range that
    converts to an integer without overflow and never divides by zero. */
float barLength (double rate, float tempo) noexcept
{
    const float bar = static_cast<float> (rate) * (60.0f / orvdsp::safeTempo (tempo)) * 4.0f;
    return juce::jlimit (1.0f, 1.0e15f, bar);
}

constexpr int syncDivisions[] = { 64, 32, 16, 8, 4, 2, 1 };

#ifdef ORV_LFO_WIDE
/** x < lo ? lo : (hi < x ? hi : x) lane by lane, as juce::jlimit. */
ORV_LFO_WIDE inline __m256 limitLanes (__m256 lo, __m256 hi, __m256 x) noexcept
{
    const __m256 raised = _mm256_blendv_ps (x, lo, _mm256_cmp_ps (x, lo, _CMP_LT_OQ));
    return _mm256_blendv_ps (raised, hi, _mm256_cmp_ps (hi, raised, _CMP_LT_OQ));
}

/** The free-running table read eight samples at a time, from the phases and fade gains of
    each sample: the plain loop's wrap, interpolation, mapping and levels, lane by lane.
    Returns how many samples it did: it stops before a group whose position needs more
    than one period taken off (the plain loop's fmod). */
ORV_LFO_WIDE int readTableWide (const float* phases, const float* fades, int n, float phaseOffset, const float* table,
                                bool bipolar, float level1, float level2, float* out1, float* out2) noexcept
{
    const __m256 period = _mm256_set1_ps (cycle), twoPeriods = _mm256_set1_ps (cycle + cycle), zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps (1.0f), minusOne = _mm256_set1_ps (-1.0f), half = _mm256_set1_ps (0.5f);
    const __m256i last = _mm256_set1_epi32 (LFO::tableLength - 2);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_add_ps (_mm256_loadu_ps (phases + i), _mm256_set1_ps (phaseOffset));
        const __m256 inside = _mm256_and_ps (_mm256_cmp_ps (x, zero, _CMP_GE_OQ), _mm256_cmp_ps (x, twoPeriods, _CMP_LT_OQ));
        if (_mm256_movemask_ps (inside) != 0xff)
            break;
        const __m256 position = _mm256_blendv_ps (x, _mm256_sub_ps (x, period), _mm256_cmp_ps (x, period, _CMP_GE_OQ));

        const __m256i k = _mm256_cvttps_epi32 (position);
        const __m256i next = _mm256_andnot_si256 (_mm256_cmpgt_epi32 (k, last), _mm256_add_epi32 (k, _mm256_set1_epi32 (1)));
        const __m256 f = _mm256_sub_ps (position, _mm256_cvtepi32_ps (k));
        const __m256 v = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, f), _mm256_i32gather_ps (table, k, 4)),
                                        _mm256_mul_ps (f, _mm256_i32gather_ps (table, next, 4)));

        const __m256 fade = _mm256_loadu_ps (fades + i);
        const __m256 o = bipolar ? _mm256_mul_ps (limitLanes (minusOne, one, v), fade)
                                 : limitLanes (zero, one, _mm256_mul_ps (_mm256_mul_ps (_mm256_add_ps (v, one), half), fade));
        _mm256_storeu_ps (out1 + i, _mm256_mul_ps (o, _mm256_set1_ps (level1)));
        _mm256_storeu_ps (out2 + i, _mm256_mul_ps (o, _mm256_set1_ps (level2)));
    }
    return i;
}
#endif
} // namespace

LFO::LFO (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : ModuleBase (moduleInfo)
{
    ModuleBinder bind (*this, &params, nodes);
    speedParam = bind.floatParam ("speed");
    level1Param = bind.floatParam ("level1");
    level2Param = bind.floatParam ("level2");
    speedBpmParam = bind.choiceParam ("speed_bpm");
    levelParam = bind.floatParam ("level");
    shapeParam = bind.choiceParam ("shape");
    hostsyncParam = bind.boolParam ("hostsync");
    retriggParam = bind.boolParam ("retrigg");
    delayParam = bind.floatParam ("delay");
    fadeInParam = bind.floatParam ("fadeIn");
    phaseParam = bind.floatParam ("phase");
    onParam = bind.boolParam ("on");
    bipolarParam = bind.boolParam ("bipolar");
    inputBuffers = bind.inputs ({ "trigIn" });
    outputBuffers.push_back (bind.output ("out1", "modSource"));
    outputBuffers.push_back (bind.output ("out2", "modSource"));
    init();
}

LFO::~LFO() = default;

std::vector<float> LFO::parseTable (const char* data, int size)
{
    std::vector<float> values;
    if (data == nullptr || size <= 0)
        return values;

    const auto text = juce::String::fromUTF8 (data, size);
    int start = 0;
    for (;;)
    {
        const int comma = text.indexOfChar (start, ',');
        const auto piece = comma < 0 ? text.substring (start) : text.substring (start, comma);
        values.push_back (static_cast<float> (piece.getDoubleValue()));
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return values;
}

void LFO::addTable (const char* name, const char* resourceName)
{
    if (tables.find (name) != tables.end())
        return;

    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    tables[name] = std::make_unique<std::vector<float>> (parseTable (data, size));
}

void LFO::init()
{
    addTable ("Sine", "sine_dat");
    addTable ("Triangle", "triangle_dat");
    addTable ("Saw", "sawup_dat");
    addTable ("Square", "square_dat");
    addTable ("Noise", "noise_dat");

    tableForShape.clear();
    for (int k = 0; k < shapeParam->choices.size(); ++k)
    {
        const auto found = tables.find (shapeParam->choices[k]);
        tableForShape.push_back (found != tables.end() ? found->second.get() : nullptr);
        if (shapeParam->choices[k] == "Noise")
            noiseShapeIndex = k;
    }
}

void LFO::reset() {}

void LFO::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    livePosition.store (0.0f);
    sampleCounter = 0;
    wide = orvnn::cpu::useWideVectors();
}

float LFO::getValue (const juce::String& name)
{
    return name == "phase" ? livePosition.load (std::memory_order_relaxed) : 0.0f;
}

const std::vector<float>* LFO::getTable (const juce::String& name)
{
    const auto found = tables.find (name);
    return found != tables.end() ? found->second.get() : nullptr;
}

void LFO::process (int numSamples)
{
    sumAllInputs (numSamples);
    numSamples = juce::jmin (numSamples, orv::AudioBuffer::portLength);

    const float speed = speedParam->get();
    const float level1 = level1Param->get();
    const float level2 = level2Param->get();
    const int shapeIndex = shapeParam->getIndex();
    const bool hostSync = hostsyncParam->get();
    const float fadeIn = fadeInParam->get();
    const float phaseOffset = phaseParam->get() * cycle;
    const bool bipolar = bipolarParam->get();

    const auto* table = shapeIndex >= 0 && static_cast<size_t> (shapeIndex) < tableForShape.size()
                            ? tableForShape[static_cast<size_t> (shapeIndex)]
                            : nullptr;
    const bool noise = shapeIndex == noiseShapeIndex;

    if (numSamples <= 0)
        return;

    const float fadeSeconds = fadeIn > 0.0f ? fadeIn : 0.0001f;
    const auto fadeStep = static_cast<float> (1.0 / (static_cast<double> (fadeSeconds) * sampleRate));

    const float bar = barLength (sampleRate, getTempo());
    const auto barSamples = static_cast<juce::int64> (bar);
    const int speedBpmIndex = speedBpmParam->getIndex();
    const int division = speedBpmIndex >= 0 && speedBpmIndex < 7 ? syncDivisions[speedBpmIndex] : 1;
    const float period = bar / static_cast<float> (division);
    const auto increment = static_cast<float> (static_cast<double> (speed) * cycle / sampleRate);

    const float* trigger = inputBuffers[0]->getReadPointer (0);
    float* out1 = outputBuffers[0]->getWritePointer (0);
    float* out2 = outputBuffers[1]->getWritePointer (0);
    float previousPosition = livePosition.load (std::memory_order_relaxed);

    // The running state lives in locals for the loop (the output stores could otherwise
    // alias it), and a table of full length is read without the per-read checks.
    const float* direct = table != nullptr && table->size() >= static_cast<size_t> (tableLength) ? table->data() : nullptr;
    float ph = phase;
    float fade = fadeGain;
    float held = heldNoise;
    juce::uint32 seed = noiseSeed;
    juce::int64 counter = sampleCounter;
    juce::int64 reference = syncReference;
    const juce::int64 hostTime = hostTimeInSamples;
    const bool playing = hostIsPlaying;

    int i = 0;
#ifdef ORV_LFO_WIDE
    // Free running with a table and no trigger in the block: the phases and fade gains
    // first (their chains, sample by sample), then the table reads eight at a time.
    if (wide && ! hostSync && ! noise && direct != nullptr && orvdsp::countTriggerCode (trigger, numSamples, 3) == 0)
    {
        alignas (32) float phases[orv::AudioBuffer::portLength], fades[orv::AudioBuffer::portLength];
        for (int j = 0; j < numSamples; ++j)
        {
            ph = wrapPositive (ph + increment, cycle);
            phases[j] = ph;
            fades[j] = fade;
            fade = fade < 1.0f ? fade + fadeStep : 1.0f;
        }
        i = readTableWide (phases, fades, numSamples, phaseOffset, direct, bipolar, level1, level2, out1, out2);
        counter += i;
        if (i > 0)
            previousPosition = wrapPositive (phases[i - 1] + phaseOffset, cycle);
        if (i < numSamples)
        {
            // The rest sample by sample, from the state at i.
            ph = i > 0 ? phases[i - 1] : phase;
            fade = fades[i];
        }
    }
#endif
    for (; i < numSamples; ++i)
    {
        if (trigger[i] == 3.0f)
        {
            ph = 0.0f;
            fade = 0.0f;
            reference = hostTime % barSamples;
        }

        if (hostSync)
        {
            const juce::int64 count = playing ? hostTime - reference : counter;
            ph = wrapPositive (static_cast<float> (count), period) / period * cycle;
        }
        else
        {
            ph = wrapPositive (ph + increment, cycle);
        }

        const float position = wrapPositive (ph + phaseOffset, cycle);

        const int k = static_cast<int> (position);
        const int next = k >= tableLength - 1 ? 0 : k + 1;
        const float f = position - static_cast<float> (k);
        const float v = direct != nullptr && k >= 0 ? (1.0f - f) * direct[k] + f * direct[next]
                                                    : (1.0f - f) * readTable (table, k) + f * readTable (table, next);

        float o = bipolar ? juce::jlimit (-1.0f, 1.0f, v) * fade
                          : juce::jlimit (0.0f, 1.0f, (v + 1.0f) * 0.5f * fade);

        if (noise)
        {
            if (previousPosition > position)
            {
                seed = seed * 196314165u + 907633515u;
                held = static_cast<float> (static_cast<juce::int32> (seed)) * (1.0f / 2147483648.0f);
            }
            o = held;
        }

        out1[i] = o * level1;
        out2[i] = o * level2;

        fade = fade < 1.0f ? fade + fadeStep : 1.0f;

        previousPosition = position;
        ++counter;
    }

    phase = ph;
    fadeGain = fade;
    heldNoise = held;
    noiseSeed = seed;
    sampleCounter = counter;
    syncReference = reference;
    livePosition.store (previousPosition, std::memory_order_relaxed);
}

} // namespace orv
