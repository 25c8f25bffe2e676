#include "SampleManager.h"

#include "engine/processor/FileManager.h"
#include "engine/voice/SampleManager.h"

#include <thread>

SampleManager::SampleManager() : reader (std::make_unique<orv::SampleManager>())
{
}

SampleManager::~SampleManager() = default;

std::unique_ptr<orv::Sample> SampleManager::createSampleAt (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) sampleList.size()))
        return nullptr;

    const auto& descriptor = sampleList[(size_t) index];
    const auto file = getSampleFile (descriptor);
    if (! file.existsAsFile())
    {
        sampleNotFound = true;
        return nullptr;
    }

    auto sample = reader->readSampleFile (file.getFullPathName());
    if (sample == nullptr)
        return nullptr;

    sample->descriptor = descriptor;
    sample->setRootNote (descriptor.midiNote.getIntValue());
    orv::Sample::findZeroCrossings (*sample);
    return sample;
}

int SampleManager::findIndexForUuid (const juce::String& uuid) const
{
    for (size_t i = 0; i < sampleList.size(); ++i)
        if (sampleList[i].uuid == uuid)
            return (int) i;
    return -1;
}

int SampleManager::getIndexForUuid (const juce::String& uuid) const
{
    return juce::jmax (0, findIndexForUuid (uuid));
}

juce::File SampleManager::getSampleFile (const orv::SampleDescriptor& descriptor) const
{
    if (descriptor.original_path.isNotEmpty())
        return juce::File (descriptor.original_path);

    auto* files = FileManager::getInstance();
    return files != nullptr ? files->samplesFolder.getChildFile (descriptor.local_path) : juce::File();
}

void SampleManager::makeCurrent (std::unique_ptr<orv::Sample> sample, int index)
{
    currentSample = std::move (sample);
    currentIndex = index;
    sampleNotFound = false;
}

void SampleManager::startPreview (std::unique_ptr<orv::Sample> sample)
{
    // The audio thread holds the preview only for the length of one mix.
    int expected = 0;
    while (! previewLock.compare_exchange_weak (expected, 1))
    {
        expected = 0;
        std::this_thread::yield();
    }

    previewSample.store (nullptr);
    previewOwned = std::move (sample);
    previewPosition = 0;
    previewStopCountdown.store (-1);
    previewSample.store (previewOwned.get());
    previewLock.store (0);
}

void SampleManager::mixPreview (juce::AudioBuffer<float>& output, juce::AudioBuffer<float>& scratch,
                                double sampleRate) noexcept
{
    int expected = 0;
    if (! previewLock.compare_exchange_strong (expected, 1))
        return; // being changed: skipped for this block, never waited for

    auto* sample = previewSample.load();
    const int total = output.getNumSamples();
    const int chunk = scratch.getNumSamples();
    const int fadeLength = (int) (0.01 * sampleRate) < 2 ? 1 : (int) (0.01 * sampleRate);
    bool ended = sample == nullptr;

    // In pieces of the scratch size, so a host block longer than prepared still plays whole.
    for (int start = 0; ! ended && chunk > 0 && start < total; start += chunk)
    {
        const int n = juce::jmin (chunk, total - start);
        scratch.clear (0, n);
        ended = true;
        if (sample->audio != nullptr && sample->audio->getNumChannels() > 0 && sample->length > 0)
        {
            const auto& audio = *sample->audio;
            const int m = juce::jlimit (0, n, sample->length - previewPosition);
            for (int ch = 0; ch < 2; ++ch)
                scratch.addFrom (ch, 0, audio, juce::jmin (ch, audio.getNumChannels() - 1), previewPosition, m);
            previewPosition += m;
            ended = previewPosition >= sample->length;
        }

        if (const int c = previewStopCountdown.load(); c >= 0)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                float* data = scratch.getWritePointer (ch);
                for (int i = 0; i < n; ++i)
                    data[i] *= juce::jlimit (0.0f, 1.0f, (float) (c - i) / (float) fadeLength);
            }
            previewStopCountdown.store (juce::jmax (c - n, 0));
            ended = ended || n >= c;
        }

        for (int ch = 0; ch < juce::jmin (2, output.getNumChannels()); ++ch)
            output.addFrom (ch, start, scratch, ch, 0, n);
    }

    if (ended && sample != nullptr)
        previewSample.store (nullptr);

    previewLock.store (0);
}
