#pragma once

#include "support/WavTestFile.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sample.h"
#include "library/SampleManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace rumblix::test
{
/** A short sine WAV written into the temporary folder and listed in the processor's
    sample library (read where it lies), so that it can be loaded on the sampler. The
    file and the list entry go when it ends; the sampler is cleared. */
struct ListedSampleFile
{
    ListedSampleFile (RumblixAudioProcessor& p, const juce::String& uuidToUse = "root-note-test-sample")
        : processor (p), uuid (uuidToUse)
    {
        file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("root", ".wav");
        rumblix::test::writeWavFile (file, rumblix::test::sineBuffer (4800, 110.0, 48000.0), 48000.0);

        orv::SampleDescriptor descriptor;
        descriptor.name = "Root";
        descriptor.uuid = uuid;
        descriptor.midiNote = "45";
        descriptor.original_path = file.getFullPathName();
        auto& samples = processor.getSampleManager();
        const juce::ScopedLock sl (samples.listLock);
        samples.sampleList.push_back (descriptor);
    }

    ~ListedSampleFile()
    {
        processor.getSynthManager().clearSample();
        auto& samples = processor.getSampleManager();
        {
            const juce::ScopedLock sl (samples.listLock);
            auto& list = samples.sampleList;
            list.erase (std::remove_if (list.begin(), list.end(), [this] (const auto& d) { return d.uuid == uuid; }),
                        list.end());
        }
        file.deleteFile();
    }

    /** Loads it on the sampler with the root note and detected pitch given. */
    void load (int rootNote, double detectedPitchHz = 0.0)
    {
        auto& synth = processor.getSynthManager();
        synth.loadSampleByUuid (uuid, rootNote, false);
        synth.setSampleRootNote (rootNote % 12, rootNote / 12 - 1); // the state's "note" too
        if (auto* current = processor.getSampleManager().currentSample.get())
            current->descriptor.detectedPitch = detectedPitchHz;
    }

    RumblixAudioProcessor& processor;
    juce::String uuid;
    juce::File file;
};
} // namespace rumblix::test
