#include "OfflineRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace OfflineRender
{
void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize, int numChannels)
{
    processor.setPlayConfigDetails (0, numChannels, sampleRate, blockSize);
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::MidiBuffer& midi, int numSamples,
                                 int blockSize, int numChannels)
{
    juce::AudioBuffer<float> out (numChannels, numSamples);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer blockMidi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - start);
        blockMidi.clear();
        for (const auto event : midi)
            if (event.samplePosition >= start && event.samplePosition < start + n)
                blockMidi.addEvent (event.getMessage(), event.samplePosition - start);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, n);
        processor.processBlock (view, blockMidi);
        for (int ch = 0; ch < numChannels; ++ch)
            out.copyFrom (ch, start, view, ch, 0, n);
    }
    return out;
}

juce::AudioBuffer<float> renderNote (juce::AudioProcessor& processor, const NoteRequest& request)
{
    prepare (processor, request.sampleRate, request.blockSize, request.numChannels);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, request.note, (juce::uint8) request.velocity), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, request.note),
                   juce::roundToInt (request.holdSeconds * request.sampleRate));
    return render (processor, midi, juce::roundToInt (request.totalSeconds * request.sampleRate), request.blockSize,
                   request.numChannels);
}

bool isWritableTarget (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT && file.getParentDirectory().isDirectory();
    return S_ISREG (info.st_mode);
}

bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file)
{
    if (! isWritableTarget (file))
        return false;

    // A unique name beside the target, so the rename stays on one file system.
    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            return false;
    } // the writer closes the file and completes its header here

    const auto dataBytes = (juce::int64) audio.getNumSamples() * audio.getNumChannels() * 3;
    if (temporary.getFile().getSize() < dataBytes)
        return false; // the file system took less than was written

    // Checked again right before the rename, which replaces a regular file in one step.
    return isWritableTarget (file)
        && std::rename (temporary.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}
} // namespace OfflineRender
