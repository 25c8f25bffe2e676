/*
 * Runs four input channels as two pairs through neural models, through a drive stage and
 * convolution, or uncoloured, then through the cuts, a type fade and a dry/wet blend. prepare
 * comes first: it sizes the scratch buffers, loads the models and sets up the current type. In
 * process a changed type goes through setUpType, which picks the source that processChannelPair
 * then branches on. Convolution responses travel as raw owned pointers: a pending one is
 * installed, crossfaded against the one it replaces, and the old one is then retired.
 */
#include "PedalsDetail.h"

#include "BinaryData.h"
#include "DryWet.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"
#include "engine/parameters/BoolParam.h"
#include "engine/parameters/ChoiceParam.h"
#include "engine/parameters/FloatParam.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <mutex>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orv
{
using namespace pedals;

namespace
{
enum Port
{
    in0,
    in1,
    in2,
    in3,
    amountModIn,
    lowModIn,
    highModIn,
    drywetCh0ModIn,
    drywetCh1ModIn
};

// Floor for the scratch length that prepare chooses, whatever block size the host announces.
constexpr int minWorkLength = 2048;
// A pair whose convolution has been fed only zeros for the response's length plus
// this margin (the partitions' buffered blocks) holds only zeros.
constexpr int convolutionDrainMargin = 4 * PartitionedConvolver::tailBlock + 4096;
// A newly built response fades in over this time, the replaced one out.
constexpr double responseFadeSeconds = 0.05;

// A null parameter pointer yields the fallback, so the callers below need no check of their own.
float valueOr (orv::FloatParam* p, float fallback) noexcept { return p != nullptr ? p->get() : fallback; }

/** True when every sample is exactly zero (a NaN is not). */
bool isSilent (const float* x, int n) noexcept
{
    // The flag runs through the whole block with no early exit. An empty block counts as silent,
    // and so does negative zero.
    bool silent = true;
    for (int i = 0; i < n; ++i)
        silent = silent && x[i] == 0.0f;
    return silent;
}

// One lookup shared by all instances, atomic so that it can be swapped while another thread is
// resolving a name.
std::atomic<Pedals::ResourceLookup> resourceLookup { &BinaryData::getNamedResource };

/** The impulse-response drive stage: soft, asymmetric, limited to +-1.2 before the 0.4 scale. */
float shape (float x, float drive) noexcept
{
    const float d = x * drive;
    // The positive side has no clamp and levels off towards 1 / 0.3, about 3.33. The other side
    // heads for -1.25, so its clamp takes hold from d = -30 down. For example d = 2 gives 2 / 1.6
    // = 1.25 and returns 0.5, while d = -2 gives -2 / 2.6 = -0.77 and returns about -0.31. Zero
    // stays zero, which the resting test in processChannelPair relies on.
    const float y = d > 0.0f ? d / (0.3f * d + 1.0f) : juce::jlimit (-1.2f, 1.2f, d / (1.0f - 0.8f * d));
    return 0.4f * y;
}

/** shape over a block in place, four samples at a time where SSE2 is there (both
    sides worked out per lane and one chosen; each lane the scalar arithmetic). */
void shapeBlock (float* x, int n, float drive) noexcept
{
    // Declared outside the SSE2 section because the scalar loop carries on from wherever the
    // vector loop stopped.
    int i = 0;
#if defined(__SSE2__)
    const __m128 k = _mm_set1_ps (drive), zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 d = _mm_mul_ps (_mm_loadu_ps (x + i), k);
        // Worked out for negative lanes too, where the divisor can reach zero near d = -3.33. The
        // infinity that results is harmless because the mask drops that lane.
        const __m128 positive = _mm_div_ps (d, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.3f), d), one));
        // The limits first, so a NaN passes as in jlimit.
        const __m128 negative = _mm_min_ps (_mm_set1_ps (1.2f), _mm_max_ps (_mm_set1_ps (-1.2f), _mm_div_ps (d, _mm_sub_ps (one, _mm_mul_ps (_mm_set1_ps (0.8f), d)))));
        // Zero and NaN compare false here, so they take the negative formula just as in the scalar
        // version.
        const __m128 up = _mm_cmpgt_ps (d, zero);
        _mm_storeu_ps (x + i, _mm_mul_ps (_mm_set1_ps (0.4f), _mm_or_ps (_mm_and_ps (up, positive), _mm_andnot_ps (up, negative))));
    }
#endif
    // Takes the last one to three samples, or the whole block where SSE2 is absent.
    for (; i < n; ++i)
        x[i] = shape (x[i], drive);
}
} // namespace

namespace pedals
{
const char* findResource (const juce::String& name, int& size)
{
    // Cleared first, so a lookup that finds nothing and leaves size alone still reports zero
    // bytes.
    size = 0;
    return resourceLookup.load() (name.toRawUTF8(), size);
}

void reportLine (const juce::String& text)
{
    std::cerr << text << std::endl;
}
} // namespace pedals

Pedals::Pedals (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo, std::function<juce::File()> folder)
    : SlotEffectModule (moduleInfo), impulsesFolder (std::move (folder))
{
    typeFade.setCurrentAndTargetValue (1.0f);

    ModuleBinder bind (*this, &params, nodes);
    amountParam = bind.floatParam ("amount");
    typeParam = bind.choiceParam ("type");
    controls.bind (bind, "amountModIn", onParam, inputBuffers, outputBuffers);
    init();
    // Started last: the thread uses this object at once, so the bindings and impulse sources must
    // already be in place.
    loader = std::thread ([this] { runLoader(); });
}

Pedals::~Pedals()
{
    {
        // The flag changes under the mutex, so a loader that tests it under the same lock cannot
        // miss the wake-up between its test and its wait.
        const std::lock_guard<std::mutex> lock (loaderMutex);
        loaderStopping = true;
    }
    loaderWake.notify_all();
    // The join must come before the deletes, since a loader still running could publish another
    // response after the slot was emptied.
    loader.join();
    delete pendingResponse.exchange (nullptr);
    for (auto& slot : retiredResponses)
        delete slot.exchange (nullptr);
    // Both are plain owning pointers, and either may be null.
    delete currentResponse;
    delete fadingResponse;
}

void Pedals::setResourceLookup (ResourceLookup lookup) noexcept
{
    // Null restores the built-in lookup, so findResource has a function to call.
    resourceLookup.store (lookup != nullptr ? lookup : &BinaryData::getNamedResource);
}

float Pedals::impulseCorrectionDb (double rate) noexcept
{
    // The square root of the rate ratio, in decibels: 96000 gives 0 dB, 48000 gives 20 log10
    // (1.414), about +3 dB, and 192000 about -3 dB.
    const float ratio = std::sqrt (96000.0f / static_cast<float> (rate));
    // Written as a negated comparison so that the NaN from a negative rate is caught along with
    // zero.
    if (! (ratio > 0.0f))
        return -100.0f;
    return juce::jmax (-100.0f, 20.0f * std::log10 (ratio));
}


void Pedals::init() { initImpulseSources(); }

// Returns false in one case: a user type was asked for, mayWait is false and the impulse list is
// locked. The caller then leaves loadedType as it was and tries again next block. A source that
// fails to load still returns true and falls back to dry, so it is not retried on each block.
bool Pedals::setUpType (int t, bool mayWait)
{
    // A new response is to be installed: the pairs run until it has taken over.
    silentRuns.fill (0);
    if (t >= 0 && t < firstModelType)
    {
        activeSource = loadBuiltInImpulse (t) ? Source::impulse : Source::dry;
        return true;
    }
    if (t >= firstModelType && t < firstModelType + numModels)
    {
        const auto m = static_cast<size_t> (t - firstModelType);
        bool complete = true;
        // The type counts as usable when all channel lists hold this model. The size test has to
        // come before the index.
        for (auto& list : models)
            complete = complete && m < list.size() && list[m] != nullptr;
        // Clears what the models remember from the last time they were selected.
        if (complete)
            for (auto& list : models)
                list[m]->reset();
        activeSource = complete ? Source::model : Source::dry;
        return true;
    }
    if (t >= firstUserType && t < firstUserType + maxUserImpulses)
    {
        std::unique_lock<std::recursive_mutex> lock (impulseLock, std::defer_lock);
        if (mayWait)
            lock.lock();
        else if (! lock.try_lock())
            return false;
        const int k = t - firstUserType;
        // The bounds test and the load both happen under impulseLock, so the list cannot shrink
        // between them. An index past its end plays dry.
        activeSource = k < userImpulses.size() && loadUserImpulse (k) ? Source::impulse : Source::dry;
        return true;
    }
    activeSource = Source::dry;
    return true;
}

// ---- module ----

void Pedals::reset()
{
    dryWetSmoothers[0].setCurrentAndTargetValue (valueOr (controls.drywetCh0, 0.25f));
    dryWetSmoothers[1].setCurrentAndTargetValue (valueOr (controls.drywetCh1, 0.25f));
    for (auto& f : lowCutFilters)
        f.snapCutoff (valueOr (controls.low, 6.0f));
    for (auto& f : highCutFilters)
        f.snapCutoff (valueOr (controls.high, 20000.0f));
    for (auto& gain : impulseGains)
        gain.reset();
    // Starting from the present amount keeps the first model block from ramping up from an old
    // value.
    previousAmount.fill (valueOr (amountParam, 0.8f));
}

void Pedals::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;
    reset();

    const int length = juce::jmax (blockSize, minWorkLength, orv::AudioBuffer::portLength);
    const juce::dsp::ProcessSpec spec { newSampleRate, static_cast<juce::uint32> (length), 2 };
    // The audio thread is not running: finish a fade and start the response afresh.
    if (responseFading)
    {
        // The current response is already the newer of the two, so dropping the older one
        // completes the fade.
        delete fadingResponse;
        fadingResponse = nullptr;
        responseFading = false;
    }
    if (currentResponse != nullptr)
        for (auto& convolver : currentResponse->channels)
            convolver.reset();
    // Until the first response is built the pairs run a unit response taken as recorded
    // at 44.1 kHz, resampled and not normalised (it passes at the rates' ratio), as the
    // convolutions always have.
    if (currentResponse == nullptr)
    {
        juce::AudioBuffer<float> unit (1, 1);
        unit.setSample (0, 0, 1.0f);
        auto response = resampleResponse (unit, 44100.0, newSampleRate);
        response.applyGain (static_cast<float> (44100.0 / newSampleRate));
        // Ownership passes to the raw pointer here, and the destructor or a later retirement frees
        // it.
        currentResponse = makeResponse (response).release();
    }
    responseFade.reset (newSampleRate, responseFadeSeconds);
    responseFade.setCurrentAndTargetValue (1.0f);
    // The last flag keeps the existing memory when it is large enough. Old contents are not
    // preserved, so samples must be written before they are read.
    fadeRamp.setSize (1, length, false, false, true);
    for (auto& gain : impulseGains)
    {
        gain.prepare (spec);
        gain.setRampDurationSeconds (0.01);
        gain.reset();
    }
    for (auto& buffer : workBuffers)
        buffer.setSize (4, length, false, false, true); // the pair, then the fading response's pair
    for (auto& f : lowCutFilters)
        f.prepare (newSampleRate);
    for (auto& f : highCutFilters)
        f.prepare (newSampleRate);

    // 1 / 128 of the rate, for example 375 steps at 48 kHz.
    const int dryWetSteps = static_cast<int> (std::floor (newSampleRate * 0.0078125));
    dryWetSmoothers[0].reset (dryWetSteps);
    dryWetSmoothers[1].reset (dryWetSteps);
    dryWetSmoothers[0].setCurrentAndTargetValue (valueOr (controls.drywetCh0, 0.25f));
    dryWetSmoothers[1].setCurrentAndTargetValue (valueOr (controls.drywetCh1, 0.25f));
    // 15 ms counted in samples, for example 720 at 48 kHz, as process advances this fade once per
    // sample.
    typeFade.reset (static_cast<int> (std::floor (newSampleRate * 0.015)));
    typeFade.setCurrentAndTargetValue (1.0f);

    // Must come before setUpType, which checks that the models exist and otherwise falls back to
    // dry.
    loadModels();
    const int t = typeParam != nullptr ? typeParam->getIndex() : 0;
    {
        // What waits from before is stale: the request below replaces it.
        const std::lock_guard<std::mutex> building (buildMutex);
        delete pendingResponse.exchange (nullptr);
        setUpType (t, true);
    }
    // Recording the type and clearing the list flag keeps the first process call from setting up
    // the same type again.
    loadedType = t;
    userListChanged.store (false);
}

void Pedals::processBypassed (int numSamples)
{
    sumAllInputs (numSamples);
    passChannels (4, numSamples);
}

void Pedals::process (int numSamples)
{
    sumAllInputs (numSamples);
    // Bounded by both the port length and the scratch length. The first work buffer can stand for
    // the other and for fadeRamp because prepare gives them the same length.
    const int n = juce::jlimit (0, juce::jmin (orv::AudioBuffer::portLength, workBuffers[0].getNumSamples()), numSamples);

    const int t = typeParam != nullptr ? typeParam->getIndex() : 0;
    const bool isUserType = t >= firstUserType && t < firstUserType + maxUserImpulses;
    // The order matters: setUpType runs only when something changed, and the flag and loadedType
    // are updated only if it succeeds, so a busy lock leaves the request standing.
    if ((t != loadedType || (isUserType && userListChanged.load())) && setUpType (t, false))
    {
        if (isUserType)
            userListChanged.store (false);
        loadedType = t;
        typeFade.setCurrentAndTargetValue (0.0f);
        typeFade.setTargetValue (1.0f);
    }

    // Modulation is read once per block from its first sample and scaled by 20000 Hz, so 0.1 on
    // top of a 6 Hz setting gives 2006 Hz. The clamp holds the sum in the audible range.
    const float lowHz = juce::jlimit (6.0f, 20000.0f, valueOr (controls.low, 6.0f) + inputBuffers[lowModIn]->getSample (0, 0) * 20000.0f);
    const float highHz = juce::jlimit (6.0f, 20000.0f, valueOr (controls.high, 20000.0f) + inputBuffers[highModIn]->getSample (0, 0) * 20000.0f);
    const float amount = valueOr (amountParam, 0.8f);

    installPendingResponse();
    // The ramp is drawn once and stored because both pairs use it. Advancing the fade inside the
    // pair loop would move it twice per block and give the pairs different weights.
    if (responseFading)
        for (int i = 0; i < n; ++i)
            fadeRamp.setSample (0, i, responseFade.getNextValue());

    blockModels.fill (nullptr);
    // The index is valid here because Source::model is set only for a model type found complete in
    // all lists, and loadedType then names that type.
    if (activeSource == Source::model)
        for (size_t ch = 0; ch < 4; ++ch)
            blockModels[ch] = models[ch][(size_t) (loadedType - firstModelType)].get();

    processChannelPair (0, amount, n);
    processChannelPair (1, amount, n);
    // Faded out: back to the loader (when every slot is taken, the next block tries
    // again, the replaced response still run but weighted zero).
    if (responseFading && ! responseFade.isSmoothing() && retireResponse (fadingResponse))
    {
        fadingResponse = nullptr;
        responseFading = false;
    }
    ButterworthFilter::processChains ({ &lowCutFilters[0], &lowCutFilters[1], &lowCutFilters[2], &lowCutFilters[3] },
                                      { &highCutFilters[0], &highCutFilters[1], &highCutFilters[2], &highCutFilters[3] },
                                      { outputBuffers[0]->getWritePointer (0), outputBuffers[1]->getWritePointer (0),
                                        outputBuffers[2]->getWritePointer (0), outputBuffers[3]->getWritePointer (0) },
                                      n, lowHz, highHz);

    // Fade a new type's wet signal in.
    if (typeFade.isSmoothing())
        for (int i = 0; i < n; ++i)
        {
            // One gain value per sample goes to all four channels, which keeps their levels
            // matched during the fade.
            const float g = typeFade.getNextValue();
            for (size_t k = 0; k < 4; ++k)
                outputBuffers[k]->getWritePointer (0)[i] *= g;
        }

    // Dry/wet per pair, dry taken from the same channel's input.
    const std::array<float, 2> targets { valueOr (controls.drywetCh0, 0.25f) + inputBuffers[drywetCh0ModIn]->getSample (0, 0),
                                         valueOr (controls.drywetCh1, 0.25f) + inputBuffers[drywetCh1ModIn]->getSample (0, 0) };
    for (size_t pair = 0; pair < 2; ++pair)
    {
        auto& smoother = dryWetSmoothers[pair];
        smoother.setTargetValue (juce::jlimit (0.0f, 1.0f, targets[pair]));
        // Read before getNextValue, so s is where the last block ended and e is one smoother step
        // further. The block's gains run in a straight line between the two.
        const float s = smoother.getCurrentValue();
        const float e = smoother.getNextValue();
        const float wet0 = dryWetCurve (s), wet1 = dryWetCurve (e);
        const float dry0 = dryWetCurve (1.0f - s), dry1 = dryWetCurve (1.0f - e);
        const float invN = n > 0 ? 1.0f / static_cast<float> (n) : 0.0f;
        for (size_t k = 2 * pair; k < 2 * pair + 2; ++k)
        {
            float* out = outputBuffers[k]->getWritePointer (0);
            const float* dry = inputBuffers[k]->getReadPointer (0);
            for (int i = 0; i < n; ++i)
            {
                // Stops one step short of 1: with n = 64 the last value is 63 / 64, and the next
                // block's first sample lands on the end value, so there is no repeat or jump.
                const float fi = static_cast<float> (i) * invN;
                out[i] = (wet0 + fi * (wet1 - wet0)) * out[i] + (dry0 + fi * (dry1 - dry0)) * dry[i];
            }
        }
    }
}

void Pedals::processChannelPair (int pair, float amount, int n) noexcept
{
    const auto p = static_cast<size_t> (pair);
    auto& work = workBuffers[p];
    const size_t a = 2 * p, b = 2 * p + 1;
    convolutionResting[p] = false;
    // Working on a copy leaves the inputs untouched, since process needs them later as the dry
    // signal.
    orvdsp::copy (work.getWritePointer (0), inputBuffers[a]->getReadPointer (0), n);
    orvdsp::copy (work.getWritePointer (1), inputBuffers[b]->getReadPointer (0), n);

    auto* modelA = blockModels[a];
    auto* modelB = blockModels[b];
    if (activeSource == Source::model && modelA != nullptr && modelB != nullptr)
    {
        const float from = previousAmount[p];
        // The drive stays at 1 up to an amount of 0.8 and then doubles per 0.1: 0.9 gives 2 and
        // 1.0 gives 4. Below 0.8 the amount acts through the blend alone.
        const float g0 = std::exp2 (10.0f * juce::jmax (from - 0.8f, 0.0f));
        const float g1 = std::exp2 (10.0f * juce::jmax (amount - 0.8f, 0.0f));
        const float invN = n > 0 ? 1.0f / static_cast<float> (n) : 0.0f;
        float* x0 = work.getWritePointer (0);
        float* x1 = work.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            const float fi = static_cast<float> (i) * invN;
            const float drive = g0 + fi * (g1 - g0);
            const float blend = from + fi * (amount - from);
            float y0 = 0.0f, y1 = 0.0f;
            orvnn::Model::forwardPair (*modelA, *modelB, drive * x0[i], drive * x1[i], y0, y1);
            // The blend uses the undriven input, so at an amount of 0 the model's output drops out
            // completely.
            x0[i] = x0[i] * (1.0f - blend) + y0 * blend;
            x1[i] = x1[i] * (1.0f - blend) + y1 * blend;
        }
        previousAmount[p] = amount;
    }
    else if (activeSource == Source::impulse)
    {
        // Silence in, with nothing left of earlier sound inside the convolution, gives
        // exactly zero out (the drive keeps zero at zero): the pair rests until sound
        // comes back. A newly installed response starts the count again.
        const int irSize = currentResponse != nullptr ? currentResponse->size : 0;
        const bool silent = isSilent (work.getReadPointer (0), n) && isSilent (work.getReadPointer (1), n);
        // The count is tested before this block is added. A response of 1000 samples needs 1000 +
        // 8192 = 9192 silent ones: with blocks of 512, 18 blocks reach 9216 and the 19th rests. A
        // running fade prevents resting, as the older response may still be sounding.
        convolutionResting[p] = ! responseFading && silent && silentRuns[p] >= irSize + convolutionDrainMargin;
        // The cap keeps the count from overflowing during long silence, and one non-zero sample in
        // either channel sets it back to 0.
        silentRuns[p] = silent ? juce::jmin (silentRuns[p] + n, std::numeric_limits<int>::max() / 2) : 0;

        // Covers the first two channels, so the gain below leaves the fading response's scratch
        // pair alone.
        juce::dsp::AudioBlock<float> block (work.getArrayOfWritePointers(), 2, static_cast<size_t> (n));
        juce::dsp::ProcessContextReplacing<float> context (block);
        if (! convolutionResting[p])
        {
            if (amount > 0.0f)
            {
                // Seven doublings over the range: 0.5 gives about 11.3 and 1.0 gives 128. An
                // amount of 0 skips the shaping altogether, including its 0.4 scale.
                const float drive = std::exp2 (7.0f * amount);
                for (int ch = 0; ch < 2; ++ch)
                    shapeBlock (work.getWritePointer (ch), n, drive);
            }
            // Without a response (not prepared yet) the pair passes through.
            for (size_t ch = 0; ch < 2; ++ch)
            {
                float* x = work.getWritePointer ((int) ch);
                float* old = work.getWritePointer ((int) ch + 2);
                if (responseFading)
                {
                    // The driven signal must be copied before the current response overwrites x in
                    // place, so that both responses hear the same input.
                    orvdsp::copy (old, x, n);
                    if (fadingResponse != nullptr)
                        fadingResponse->channels[a + ch].process (old, old, n);
                }
                if (currentResponse != nullptr)
                    currentResponse->channels[a + ch].process (x, x, n);
                if (responseFading)
                {
                    const float* g = fadeRamp.getReadPointer (0);
                    // g rises from 0 to 1: at 0.25 the result is three quarters old response and
                    // one quarter new.
                    for (int i = 0; i < n; ++i)
                        x[i] = old[i] + g[i] * (x[i] - old[i]);
                }
            }
        }
        // Runs for a resting pair too, so a gain change keeps gliding during silence and is not
        // left to start when sound returns.
        const float db = impulseGainDb.load();
        impulseGains[p].setGainLinear (db <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain (db, -100.0f));
        impulseGains[p].process (context);
    }
    // Source::dry: the pair passes uncoloured to the filters.

    // The cuts run on the outputs (process filters all four at once).
    orvdsp::copy (outputBuffers[a]->getWritePointer (0), work.getReadPointer (0), n);
    orvdsp::copy (outputBuffers[b]->getWritePointer (0), work.getReadPointer (1), n);
}
} // namespace orv
