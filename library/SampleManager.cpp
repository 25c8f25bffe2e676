#include "SampleManager.h"

#include "engine/processor/FileManager.h"
#include "engine/voice/SampleManager.h"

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
    sample->rootNote = descriptor.midiNote.getIntValue();
    sample->rootFrequency =
        440.0 * static_cast<double> (std::pow (2.0f, static_cast<float> (sample->rootNote - 69) / 12.0f));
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
