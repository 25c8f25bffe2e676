#include "Pedals.h"

#include "BinaryData.h"
#include "DryWet.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"
#include "engine/parameters/BoolParam.h"
#include "engine/parameters/ChoiceParam.h"
#include "engine/parameters/FloatParam.h"
#include "engine/processor/FileManager.h"
#include "library/SafePaths.h"
#include "shared/identifiers/FXModulePrefixes.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace orv
{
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

constexpr int firstModelType = 3;
constexpr int numModels = 10;
constexpr int firstUserType = 32;
constexpr int maxUserImpulses = 10;
constexpr int minWorkLength = 2048;
// A pair whose convolution has been fed only zeros for the response's length plus
// this margin (the partitions' buffered blocks) holds only zeros.
constexpr int convolutionDrainMargin = 4 * PartitionedConvolver::tailBlock + 4096;
// A newly built response fades in over this time, the replaced one out.
constexpr double responseFadeSeconds = 0.05;

float valueOr (orv::FloatParam* p, float fallback) noexcept { return p != nullptr ? p->get() : fallback; }

/** True when every sample is exactly zero (a NaN is not). */
bool isSilent (const float* x, int n) noexcept
{
    bool silent = true;
    for (int i = 0; i < n; ++i)
        silent = silent && x[i] == 0.0f;
    return silent;
}

std::atomic<Pedals::ResourceLookup> resourceLookup { &BinaryData::getNamedResource };

const char* findResource (const juce::String& name, int& size)
{
    size = 0;
    return resourceLookup.load() (name.toRawUTF8(), size);
}

void reportLine (const juce::String& text)
{
    std::cerr << text << std::endl;
}

// Every slot scans the same folder: a skipped file is reported once per process.
void reportSkippedOnce (const juce::File& file)
{
    static std::mutex mutex;
    static std::set<juce::String> reported;
    const std::lock_guard<std::mutex> lock (mutex);
    if (reported.insert (file.getFullPathName()).second)
        reportLine ("Rumblix: skipped " + file.getFullPathName() + ": not a regular file");
}

/** A response file's or resource's samples, at most two channels, and its rate (0
    when it cannot be read). */
std::pair<juce::AudioBuffer<float>, double> readResponse (std::unique_ptr<juce::InputStream> stream)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? manager.createReaderFor (std::move (stream)) : nullptr);
    if (reader == nullptr)
        return {};
    const auto length = static_cast<int> (juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), reader->lengthInSamples));
    juce::AudioBuffer<float> buffer (juce::jlimit (1, 2, static_cast<int> (reader->numChannels)), length);
    reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, length);
    return { std::move (buffer), reader->sampleRate };
}

/** Leading and trailing samples below -80 dB on every channel removed (all silent:
    one zero sample); nothing read gives a unit impulse. */
juce::AudioBuffer<float> trimResponse (const juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels(), length = buffer.getNumSamples();
    if (channels == 0 || length == 0)
    {
        juce::AudioBuffer<float> unit (1, 1);
        unit.setSample (0, 0, 1.0f);
        return unit;
    }
    const float threshold = juce::Decibels::decibelsToGain (-80.0f);
    int begin = length, end = 0;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* x = buffer.getReadPointer (ch);
        for (int i = 0; i < length; ++i)
            if (std::abs (x[i]) >= threshold)
            {
                begin = juce::jmin (begin, i);
                end = juce::jmax (end, i + 1);
            }
    }
    if (begin >= end)
    {
        juce::AudioBuffer<float> silent (channels, 1);
        silent.clear();
        return silent;
    }
    juce::AudioBuffer<float> trimmed (channels, end - begin);
    for (int ch = 0; ch < channels; ++ch)
        trimmed.copyFrom (ch, 0, buffer, ch, begin, end - begin);
    return trimmed;
}

/** The response at the stream's rate, its length scaled by the rates' ratio. */
juce::AudioBuffer<float> resampleResponse (const juce::AudioBuffer<float>& buffer, double from, double to)
{
    if (! (from > 0.0) || from == to)
        return buffer;
    const double ratio = from / to;
    juce::AudioBuffer<float> source (buffer);
    juce::MemoryAudioSource memory (source, false);
    juce::ResamplingAudioSource resampler (&memory, false, buffer.getNumChannels());
    const int length = juce::roundToInt (juce::jmax (1.0, buffer.getNumSamples() / ratio));
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, from);
    juce::AudioBuffer<float> result (buffer.getNumChannels(), length);
    resampler.getNextAudioBlock ({ &result, 0, length });
    return result;
}

/** Scales every channel so the loudest one's energy is 1/64 (left alone when near silent). */
void normaliseResponse (juce::AudioBuffer<float>& buffer)
{
    float loudest = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        double sum = 0.0; // a float sum of a long response runs low by a part in a thousand
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (ch, i) * (double) buffer.getSample (ch, i);
        loudest = juce::jmax (loudest, (float) sum);
    }
    if (loudest >= 1.0e-8f)
        buffer.applyGain (0.125f / std::sqrt (loudest));
}

/** The impulse-response drive stage: soft, asymmetric, limited to +-1.2 before the 0.4 scale. */
float shape (float x, float drive) noexcept
{
    const float d = x * drive;
    const float y = d > 0.0f ? d / (0.3f * d + 1.0f) : juce::jlimit (-1.2f, 1.2f, d / (1.0f - 0.8f * d));
    return 0.4f * y;
}

/** shape over a block in place, four samples at a time where SSE2 is there (both
    sides worked out per lane and one chosen; each lane the scalar arithmetic). */
void shapeBlock (float* x, int n, float drive) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128 k = _mm_set1_ps (drive), zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 d = _mm_mul_ps (_mm_loadu_ps (x + i), k);
        const __m128 positive = _mm_div_ps (d, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.3f), d), one));
        // The limits first, so a NaN passes as in jlimit.
        const __m128 negative = _mm_min_ps (_mm_set1_ps (1.2f), _mm_max_ps (_mm_set1_ps (-1.2f), _mm_div_ps (d, _mm_sub_ps (one, _mm_mul_ps (_mm_set1_ps (0.8f), d)))));
        const __m128 up = _mm_cmpgt_ps (d, zero);
        _mm_storeu_ps (x + i, _mm_mul_ps (_mm_set1_ps (0.4f), _mm_or_ps (_mm_and_ps (up, positive), _mm_andnot_ps (up, negative))));
    }
#endif
    for (; i < n; ++i)
        x[i] = shape (x[i], drive);
}
} // namespace

/** One built response: a convolution per channel (0-3; odd channels take the right
    side of a stereo response) and the response's length. */
struct Pedals::LoadedResponse
{
    std::array<PartitionedConvolver, 4> channels;
    int size = 0;
    int userIndex = -1;   // the user list entry it was read from, or -1
    bool missing = false; // that entry's file was gone when the loader came to read it
};

Pedals::Pedals (ParamManager& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo)
{
    typeFade.setCurrentAndTargetValue (1.0f);

    ModuleBinder bind (*this, &params, nodes);
    amountParam = bind.floatParam ("amount");
    typeParam = bind.choiceParam ("type");
    lowParam = bind.floatParam ("low");
    highParam = bind.floatParam ("high");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "amountModIn", "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
    loader = std::thread ([this] { runLoader(); });
}

Pedals::~Pedals()
{
    {
        const std::lock_guard<std::mutex> lock (loaderMutex);
        loaderStopping = true;
    }
    loaderWake.notify_all();
    loader.join();
    delete pendingResponse.exchange (nullptr);
    for (auto& slot : retiredResponses)
        delete slot.exchange (nullptr);
    delete currentResponse;
    delete fadingResponse;
}

void Pedals::setResourceLookup (ResourceLookup lookup) noexcept
{
    resourceLookup.store (lookup != nullptr ? lookup : &BinaryData::getNamedResource);
}

float Pedals::impulseCorrectionDb (double rate) noexcept
{
    const float ratio = std::sqrt (96000.0f / static_cast<float> (rate));
    if (! (ratio > 0.0f))
        return -100.0f;
    return juce::jmax (-100.0f, 20.0f * std::log10 (ratio));
}

// ---- sources ----

void Pedals::init() { initImpulseSources(); }

void Pedals::initImpulseSources()
{
    for (const auto& name : PedalIRNames)
    {
        const auto resource = name.replaceCharacter (' ', '_') + "_wav";
        int size = 0;
        const char* data = findResource (resource, size);
        if (data != nullptr && size > 0)
            builtInImpulses.emplace (name, std::make_pair (static_cast<const void*> (data), size));
        else
            reportLine ("Pedals: IR not found in BinaryData: " + resource);
    }
    scanUserImpulses();
}

juce::File Pedals::getImpulsesFolder()
{
    const auto folder = FileManager::getInstance()->dataFolder.getChildFile ("Impulses");
    FileManager::createFolder (folder);
    return folder;
}

void Pedals::scanUserImpulses() { setUserImpulses (listUserImpulses()); }

juce::Array<juce::File> Pedals::listUserImpulses()
{
    juce::Array<juce::File> found;
    const auto folder = getImpulsesFolder();
    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        {
            const auto ext = file.getFileExtension().toLowerCase();
            if (ext != ".wav" && ext != ".aif" && ext != ".aiff" && ext != ".flac")
                continue;
            // A pipe or a device under an audio name would block or never end.
            if (SafePaths::isRegularFile (file))
                found.add (file);
            else
                reportSkippedOnce (file);
        }
        std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b) {
            return a.getFileName().compareIgnoreCase (b.getFileName()) < 0;
        });
        found.removeRange (maxUserImpulses, found.size());
    }
    return found;
}

void Pedals::setUserImpulses (juce::Array<juce::File> files)
{
    files.removeRange (maxUserImpulses, files.size());
    {
        const std::lock_guard<std::recursive_mutex> lock (impulseLock);
        userImpulses.swapWith (files);
    }
    // A selected user entry is set up again from the new list on the next block.
    userListChanged.store (true);
}

juce::Array<juce::File> Pedals::getUserImpulses()
{
    const std::lock_guard<std::recursive_mutex> lock (impulseLock);
    return userImpulses;
}

bool Pedals::loadBuiltInImpulse (int index)
{
    const auto name = juce::isPositiveAndBelow (index, PedalIRNames.size()) ? PedalIRNames[index] : juce::String();
    const auto it = builtInImpulses.find (name);
    if (it == builtInImpulses.end() || it->second.first == nullptr)
        return false;

    impulseGainDb.exchange (impulseCorrectionDb (sampleRate));
    requestResponse (it->second.first, it->second.second, -1);
    return true;
}

bool Pedals::loadUserImpulse (int index)
{
    // Whether the file is still there is for the loader to find out: this runs on the
    // audio thread, which touches no file system.
    if (userImpulses.getReference (index).getFullPathName().isEmpty())
        return false;

    impulseGainDb.exchange (impulseCorrectionDb (sampleRate));
    requestResponse (nullptr, 0, index);
    return true;
}

// ---- response loading ----

void Pedals::requestResponse (const void* data, int size, int userIndex) noexcept
{
    const unsigned sequence = requestSequence.load (std::memory_order_relaxed);
    requestSequence.store (sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    requestData.store (data, std::memory_order_relaxed);
    requestSize.store (size, std::memory_order_relaxed);
    requestUserIndex.store (userIndex, std::memory_order_relaxed);
    requestRate.store (sampleRate, std::memory_order_relaxed);
    requestSequence.store (sequence + 2, std::memory_order_release);
}

std::unique_ptr<Pedals::LoadedResponse> Pedals::buildRequestedResponse (const void* data, int size, int userIndex, double rate)
{
    std::unique_ptr<juce::InputStream> stream;
    if (data != nullptr)
    {
        stream = std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (juce::jmax (0, size)), false);
    }
    else
    {
        juce::File file;
        {
            const std::lock_guard<std::recursive_mutex> lock (impulseLock);
            if (juce::isPositiveAndBelow (userIndex, userImpulses.size()))
                file = userImpulses.getReference (userIndex);
        }
        if (! file.existsAsFile())
        {
            // Gone since the folder was scanned: the entry passes dry once this is installed.
            auto missing = makeResponse (trimResponse ({}));
            missing->userIndex = userIndex;
            missing->missing = true;
            return missing;
        }
        stream = file.createInputStream();
    }

    auto [read, readRate] = readResponse (std::move (stream));
    auto response = resampleResponse (trimResponse (read), readRate, rate);
    normaliseResponse (response);

    auto built = makeResponse (response);
    built->userIndex = data != nullptr ? -1 : userIndex;
    return built;
}

std::unique_ptr<Pedals::LoadedResponse> Pedals::makeResponse (const juce::AudioBuffer<float>& response)
{
    auto built = std::make_unique<LoadedResponse>();
    built->size = response.getNumSamples();
    for (int ch = 0; ch < 4; ++ch)
        built->channels[(size_t) ch].load (response.getReadPointer (juce::jmin (response.getNumChannels() - 1, ch % 2)), built->size);
    return built;
}

void Pedals::runLoader()
{
    unsigned handled = 0;
    std::unique_lock<std::mutex> lock (loaderMutex);
    while (! loaderStopping)
    {
        // Requests and replaced responses come from the audio thread, which cannot wake
        // this thread: it looks often while a request waits (one being written, or one
        // it could not build yet), seldom otherwise. A response the audio thread has not
        // taken yet (a module that does not run) is no reason to look more often.
        const bool requestWaiting = requestSequence.load (std::memory_order_relaxed) != handled;
        loaderWake.wait_for (lock, std::chrono::milliseconds (requestWaiting ? busyPollMs : idlePollMs));
        if (loaderStopping)
            break;
        lock.unlock();
        for (auto& slot : retiredResponses)
            delete slot.exchange (nullptr, std::memory_order_acquire);
        buildLatestRequest (handled);
        lock.lock();
    }
}

void Pedals::buildLatestRequest (unsigned& handled)
{
    const std::lock_guard<std::mutex> building (buildMutex);
    const unsigned sequence = requestSequence.load (std::memory_order_acquire);
    const void* data = requestData.load (std::memory_order_relaxed);
    const int size = requestSize.load (std::memory_order_relaxed);
    const int userIndex = requestUserIndex.load (std::memory_order_relaxed);
    const double rate = requestRate.load (std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_acquire);
    const bool whole = (sequence & 1u) == 0 && requestSequence.load (std::memory_order_relaxed) == sequence;
    if (! whole || sequence == handled)
        return;
    handled = sequence;
    try
    {
        auto built = buildRequestedResponse (data, size, userIndex, rate);
        // A newer request is built on the next round instead.
        if (requestSequence.load (std::memory_order_acquire) == sequence)
            delete pendingResponse.exchange (built.release(), std::memory_order_acq_rel);
    }
    catch (const std::exception& e)
    {
        reportLine (juce::String ("Pedals: impulse response not loaded: ") + e.what());
    }
}

bool Pedals::retireResponse (LoadedResponse* response) noexcept
{
    if (response == nullptr)
        return true;
    for (auto& slot : retiredResponses)
    {
        LoadedResponse* empty = nullptr;
        if (slot.compare_exchange_strong (empty, response, std::memory_order_release, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void Pedals::installPendingResponse() noexcept
{
    if (pendingResponse.load (std::memory_order_relaxed) == nullptr)
        return;
    // A response still fading out goes back to the loader first; with every slot
    // taken the new one waits a block.
    if (responseFading)
    {
        bool free = false;
        for (auto& slot : retiredResponses)
            free = free || slot.load (std::memory_order_relaxed) == nullptr;
        if (! free)
            return;
    }
    auto* next = pendingResponse.exchange (nullptr, std::memory_order_acq_rel);
    if (next == nullptr)
        return;
    if (responseFading)
        retireResponse (fadingResponse); // only this thread fills the slots: one is free
    fadingResponse = currentResponse;
    currentResponse = next;
    if (next->missing && activeSource == Source::impulse && loadedType == firstUserType + next->userIndex)
        activeSource = Source::dry;
    responseFading = true;
    responseFade.setCurrentAndTargetValue (0.0f);
    responseFade.setTargetValue (1.0f);
    silentRuns.fill (0);
}

void Pedals::loadModels()
{
    for (auto& list : models)
        list.clear();

    for (const auto& resource : PedalModelResources)
    {
        std::array<std::unique_ptr<orvnn::Model>, 4> built;
        int size = 0;
        const char* data = findResource (resource, size);
        if (data == nullptr || size <= 0)
        {
            reportLine ("Pedals: neural model " + resource + " not found");
        }
        else
        {
            try
            {
                // Parsed once: the four channels build from the same description.
                const auto description = nlohmann::json::parse (data, data + size);
                for (auto& instance : built)
                {
                    instance = orvnn::Model::fromJson (description);
                    instance->reset();
                }
                // One copy of the weights for all four channels: a pair then loads each
                // weight once for both of its channels.
                for (size_t k = 1; k < built.size(); ++k)
                    built[k]->adoptWeights (*built[0]);
            }
            catch (const std::exception& e)
            {
                reportLine ("Pedals: neural model parse failed for " + resource + ": " + e.what());
                for (auto& instance : built)
                    instance.reset();
            }
        }
        for (size_t channel = 0; channel < models.size(); ++channel)
            models[channel].push_back (std::move (built[channel]));
    }
}

orvnn::Model* Pedals::getModel (int channel, int modelNumber) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, 4) || ! juce::isPositiveAndBelow (modelNumber, static_cast<int> (models[(size_t) channel].size())))
        return nullptr;
    return models[(size_t) channel][(size_t) modelNumber].get();
}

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
        for (auto& list : models)
            complete = complete && m < list.size() && list[m] != nullptr;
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
        activeSource = k < userImpulses.size() && loadUserImpulse (k) ? Source::impulse : Source::dry;
        return true;
    }
    activeSource = Source::dry;
    return true;
}

// ---- module ----

void Pedals::reset()
{
    dryWetSmoothers[0].setCurrentAndTargetValue (valueOr (drywetCh0Param, 0.25f));
    dryWetSmoothers[1].setCurrentAndTargetValue (valueOr (drywetCh1Param, 0.25f));
    for (auto& f : lowCutFilters)
        f.snapCutoff (valueOr (lowParam, 6.0f));
    for (auto& f : highCutFilters)
        f.snapCutoff (valueOr (highParam, 20000.0f));
    for (auto& gain : impulseGains)
        gain.reset();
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
        currentResponse = makeResponse (response).release();
    }
    responseFade.reset (newSampleRate, responseFadeSeconds);
    responseFade.setCurrentAndTargetValue (1.0f);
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

    const int dryWetSteps = static_cast<int> (std::floor (newSampleRate * 0.0078125));
    dryWetSmoothers[0].reset (dryWetSteps);
    dryWetSmoothers[1].reset (dryWetSteps);
    dryWetSmoothers[0].setCurrentAndTargetValue (valueOr (drywetCh0Param, 0.25f));
    dryWetSmoothers[1].setCurrentAndTargetValue (valueOr (drywetCh1Param, 0.25f));
    typeFade.reset (static_cast<int> (std::floor (newSampleRate * 0.015)));
    typeFade.setCurrentAndTargetValue (1.0f);

    loadModels();
    const int t = typeParam != nullptr ? typeParam->getIndex() : 0;
    {
        // What waits from before is stale: the request below replaces it.
        const std::lock_guard<std::mutex> building (buildMutex);
        delete pendingResponse.exchange (nullptr);
        setUpType (t, true);
    }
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
    const int n = juce::jlimit (0, juce::jmin (orv::AudioBuffer::portLength, workBuffers[0].getNumSamples()), numSamples);

    const int t = typeParam != nullptr ? typeParam->getIndex() : 0;
    const bool isUserType = t >= firstUserType && t < firstUserType + maxUserImpulses;
    if ((t != loadedType || (isUserType && userListChanged.load())) && setUpType (t, false))
    {
        if (isUserType)
            userListChanged.store (false);
        loadedType = t;
        typeFade.setCurrentAndTargetValue (0.0f);
        typeFade.setTargetValue (1.0f);
    }

    const float lowHz = juce::jlimit (6.0f, 20000.0f, valueOr (lowParam, 6.0f) + inputBuffers[lowModIn]->getSample (0, 0) * 20000.0f);
    const float highHz = juce::jlimit (6.0f, 20000.0f, valueOr (highParam, 20000.0f) + inputBuffers[highModIn]->getSample (0, 0) * 20000.0f);
    const float amount = valueOr (amountParam, 0.8f);

    installPendingResponse();
    if (responseFading)
        for (int i = 0; i < n; ++i)
            fadeRamp.setSample (0, i, responseFade.getNextValue());

    blockModels.fill (nullptr);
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
            const float g = typeFade.getNextValue();
            for (size_t k = 0; k < 4; ++k)
                outputBuffers[k]->getWritePointer (0)[i] *= g;
        }

    // Dry/wet per pair, dry taken from the same channel's input.
    const std::array<float, 2> targets { valueOr (drywetCh0Param, 0.25f) + inputBuffers[drywetCh0ModIn]->getSample (0, 0),
                                         valueOr (drywetCh1Param, 0.25f) + inputBuffers[drywetCh1ModIn]->getSample (0, 0) };
    for (size_t pair = 0; pair < 2; ++pair)
    {
        auto& smoother = dryWetSmoothers[pair];
        smoother.setTargetValue (juce::jlimit (0.0f, 1.0f, targets[pair]));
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
    orvdsp::copy (work.getWritePointer (0), inputBuffers[a]->getReadPointer (0), n);
    orvdsp::copy (work.getWritePointer (1), inputBuffers[b]->getReadPointer (0), n);

    auto* modelA = blockModels[a];
    auto* modelB = blockModels[b];
    if (activeSource == Source::model && modelA != nullptr && modelB != nullptr)
    {
        const float from = previousAmount[p];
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
        convolutionResting[p] = ! responseFading && silent && silentRuns[p] >= irSize + convolutionDrainMargin;
        silentRuns[p] = silent ? juce::jmin (silentRuns[p] + n, std::numeric_limits<int>::max() / 2) : 0;

        juce::dsp::AudioBlock<float> block (work.getArrayOfWritePointers(), 2, static_cast<size_t> (n));
        juce::dsp::ProcessContextReplacing<float> context (block);
        if (! convolutionResting[p])
        {
            if (amount > 0.0f)
            {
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
                    orvdsp::copy (old, x, n);
                    if (fadingResponse != nullptr)
                        fadingResponse->channels[a + ch].process (old, old, n);
                }
                if (currentResponse != nullptr)
                    currentResponse->channels[a + ch].process (x, x, n);
                if (responseFading)
                {
                    const float* g = fadeRamp.getReadPointer (0);
                    for (int i = 0; i < n; ++i)
                        x[i] = old[i] + g[i] * (x[i] - old[i]);
                }
            }
        }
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
