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

namespace
{
/** Plays numSamples in host blocks, handing each block (and where it starts) to `take`;
    stops early, returning false, when take does. */
template <typename Take>
bool renderBlocks (juce::AudioProcessor& processor, const juce::MidiBuffer& midi, int numSamples, int blockSize, int numChannels,
                   Take&& take)
{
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
        if (! take (view, start))
            return false;
    }
    return true;
}

int noteSamples (const NoteRequest& request)
{
    return juce::roundToInt (request.totalSeconds * request.sampleRate);
}

juce::MidiBuffer noteEvents (const NoteRequest& request)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, request.note, (juce::uint8) request.velocity), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, request.note),
                   juce::roundToInt (request.holdSeconds * request.sampleRate));
    return midi;
}

/** Writes a WAV file of numSamples through `fill` (which gets the writer): into a
    temporary file beside the target, checked for size, then renamed over it. */
template <typename Fill>
bool writeWavWith (const juce::File& file, double sampleRate, int numChannels, int numSamples, Fill&& fill)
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
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 24, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        if (! fill (*writer) || ! writer->flush())
            return false;
    } // the writer closes the file and completes its header here

    const auto dataBytes = (juce::int64) numSamples * numChannels * 3;
    if (temporary.getFile().getSize() < dataBytes)
        return false; // the file system took less than was written

    // Checked again right before the rename, which replaces a regular file in one step.
    return isWritableTarget (file)
        && std::rename (temporary.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}
} // namespace

juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::MidiBuffer& midi, int numSamples,
                                 int blockSize, int numChannels)
{
    juce::AudioBuffer<float> out (numChannels, numSamples);
    renderBlocks (processor, midi, numSamples, blockSize, numChannels, [&] (const juce::AudioBuffer<float>& block, int start) {
        for (int ch = 0; ch < numChannels; ++ch)
            out.copyFrom (ch, start, block, ch, 0, block.getNumSamples());
        return true;
    });
    return out;
}

juce::AudioBuffer<float> renderNote (juce::AudioProcessor& processor, const NoteRequest& request)
{
    prepare (processor, request.sampleRate, request.blockSize, request.numChannels);
    return render (processor, noteEvents (request), noteSamples (request), request.blockSize, request.numChannels);
}

bool renderNoteToWav (juce::AudioProcessor& processor, const NoteRequest& request, const juce::File& file)
{
    const int numSamples = noteSamples (request);
    const int numChannels = request.numChannels;
    return writeWavWith (file, request.sampleRate, numChannels, numSamples, [&] (juce::AudioFormatWriter& writer) {
        prepare (processor, request.sampleRate, request.blockSize, numChannels);

        // Blocks gather into chunks the size the writer converts at once: a write per
        // host block would cost the writer's own set-up thousands of times.
        juce::AudioBuffer<float> chunk (numChannels, juce::jmax (4096, request.blockSize));
        int filled = 0;
        const auto flushChunk = [&] {
            const bool written = filled == 0 || writer.writeFromAudioSampleBuffer (chunk, 0, filled);
            filled = 0;
            return written;
        };
        const bool played = renderBlocks (processor, noteEvents (request), numSamples, request.blockSize, numChannels,
                                          [&] (const juce::AudioBuffer<float>& block, int) {
                                              const int n = block.getNumSamples();
                                              if (filled + n > chunk.getNumSamples() && ! flushChunk())
                                                  return false;
                                              for (int ch = 0; ch < numChannels; ++ch)
                                                  chunk.copyFrom (ch, filled, block, ch, 0, n);
                                              filled += n;
                                              return true;
                                          });
        return played && flushChunk();
    });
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
    return writeWavWith (file, sampleRate, audio.getNumChannels(), audio.getNumSamples(), [&] (juce::AudioFormatWriter& writer) {
        return writer.writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    });
}
} // namespace OfflineRender
