#include "PedalsDetail.h"

#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"
#include "shared/identifiers/FXModulePrefixes.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

namespace orv
{
using namespace pedals;

namespace
{
// Every slot scans the same folder: a skipped file is reported once per process.
void reportSkippedOnce (const juce::File& file)
{
    if (GuardedXmlReader::isFirstReport ("skipped|" + file.getFullPathName()))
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
} // namespace

namespace pedals
{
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
} // namespace pedals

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

void Pedals::scanUserImpulses() { setUserImpulses (listUserImpulses (impulsesFolder != nullptr ? impulsesFolder() : juce::File())); }

juce::Array<juce::File> Pedals::listUserImpulses (const juce::File& folder)
{
    juce::Array<juce::File> found;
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
    bool changed = false;
    {
        const std::lock_guard<std::recursive_mutex> lock (impulseLock);
        changed = userImpulses != files;
        userImpulses.swapWith (files);
    }
    // A selected user entry is set up again from the new list on the next block.
    userListChanged.store (true);
    if (changed)
        sendChangeMessage();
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
} // namespace orv
