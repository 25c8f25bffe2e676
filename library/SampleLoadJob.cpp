/*
 * Reads a file into a preview sample in three steps: check the header, read the source with
 * non-finite values zeroed, then resample or copy each channel. runJob wraps this for the pool and
 * passes ownership of the result to the callback. Null means nothing could be read; a sample
 * without audio means the header was unusable.
 */
#include "SampleLoadJob.h"

#include "engine/voice/SampleManager.h"

#include <cmath>
#include <new>

SampleLoadJob::SampleLoadJob (int targetSampleRate, int requestTag, const juce::File& fileToRead, Completion onLoaded)
    : juce::ThreadPoolJob ("Sample Loader"),
      targetRate (targetSampleRate),
      tag (requestTag),
      file (fileToRead),
      completion (std::move (onLoaded))
{
    formatManager.registerBasicFormats();
}

juce::ThreadPoolJob::JobStatus SampleLoadJob::runJob()
{
    if (shouldExit())
        return jobHasFinished;

    auto sample = readPreview (formatManager, file, targetRate);

    // Asked again because the read can take a while; a job stopped meanwhile drops its sample
    // without calling back.
    if (! shouldExit() && completion)
        completion (std::move (sample), tag);

    return jobHasFinished;
}

std::unique_ptr<orv::Sample> SampleLoadJob::readPreview (juce::AudioFormatManager& formats, const juce::File& file,
                                                          int targetSampleRate)
{
    if (file == juce::File() || ! file.existsAsFile())
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return nullptr;

    auto sample = std::make_unique<orv::Sample>();
    sample->file = file;
    sample->descriptor.name = file.getFileName();
    sample->descriptor.local_path = file.getFullPathName();
    sample->sampleRate = reader->sampleRate;

    const double rate = reader->sampleRate;
    const int numChannels = (int) juce::jmin (reader->numChannels, 2u);
    // Checked before the rate is used in the length sums below, where a NaN or huge value could
    // not be converted to an integer.
    const bool plausible = std::isfinite (rate) && rate > 0.0 && rate <= orv::SampleManager::maxSampleRate
                           && numChannels > 0 && reader->lengthInSamples > 0;
    if (! plausible)
        return sample; // no audio

    // A target of 0 or below, or above maxSampleRate, leaves the audio at the file's rate with the
    // longer time limit.
    const bool resample = targetSampleRate > 0 && targetSampleRate <= orv::SampleManager::maxSampleRate;
    const double ratio = resample ? rate / (double) targetSampleRate : 1.0;
    const double maxSeconds = resample ? maxPreviewSeconds : orv::SampleManager::maxSeconds;
    const int used = (int) juce::jmin ((juce::int64) (rate * maxSeconds),
                                       orv::SampleManager::lengthTheFileCanHold (*reader, file));
    // From 96000 Hz to 48000 Hz the ratio is 2, so 2 s give 192000 samples read and 96000 kept.
    const int length = resample ? (int) ((double) used / ratio) : used;
    if (used <= 0 || length <= 0)
        return sample;

    try
    {
        // Four samples beyond the used length are read as well; the reader fills whatever lies
        // past the file's end with zeros.
        juce::AudioBuffer<float> source (numChannels, used + 4);
        if (! reader->read (source.getArrayOfWritePointers(), numChannels, 0, used + 4))
            return nullptr;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = source.getWritePointer (ch);
            for (int i = 0; i < used + 4; ++i)
                if (! std::isfinite (x[i]))
                    x[i] = 0.0f;
        }

        auto audio = std::make_unique<juce::AudioBuffer<float>> (numChannels, length + 4);
        // Resampling writes only length samples, so the four spare ones at the end stay silent.
        audio->clear();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (resample)
            {
                // The interpolator remembers its last input, so each channel gets a fresh one.
                juce::LinearInterpolator interpolator;
                interpolator.process (ratio, source.getReadPointer (ch), audio->getWritePointer (ch), length);
            }
            else
            {
                audio->copyFrom (ch, 0, source, ch, 0, length + 4);
            }
        }

        sample->audio = std::move (audio);
        sample->length = length;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    return sample;
}
