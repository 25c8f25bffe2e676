#include "OfflineRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <memory>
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

/** Lets the WAV writer own and delete a stream over one it must not delete, and notes
    the furthest byte written: the writer ends by going back to its header. */
class BorrowedStream : public juce::OutputStream
{
public:
    BorrowedStream (juce::OutputStream& target, juce::int64& end) : target (target), end (end) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool written = target.write (data, numBytes);
        end = juce::jmax (end, target.getPosition());
        return written;
    }

private:
    juce::OutputStream& target;
    juce::int64& end;
};

/** Writes a 24-bit WAV file through `fill` (which gets the writer) whole or not at all
    (CompleteFileWriter): the target is replaced only by a file of every byte written. */
template <typename Fill>
CompleteFileWriter::Outcome writeWavWith (const juce::File& file, double sampleRate, int numChannels, Fill&& fill,
                                          const CompleteFileWriter::StreamOpener& openStream)
{
    static const juce::String notRegular { "it is not a regular file, or its folder does not exist" };
    if (! isWritableTarget (file))
        return { notRegular };

    bool stillWritable = true;
    juce::int64 end = 0, cutAt = -1;
    auto written = CompleteFileWriter::write (
        file,
        [&] (juce::OutputStream& out) {
            {
                auto stream = std::make_unique<BorrowedStream> (out, end);
                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 24, {}, 0));
                if (writer == nullptr)
                    return false;
                stream.release(); // the writer owns it now
                if (! fill (*writer))
                {
                    // The writer fails only when the stream does: a disk that took part
                    // of a block and reported no error for it is full.
                    if (auto* fileStream = dynamic_cast<juce::FileOutputStream*> (&out); fileStream == nullptr || fileStream->getStatus().wasOk())
                        cutAt = end;
                    return false;
                }
                if (! writer->flush())
                    return false;
            } // the writer completes its header here

            // Checked again right before the new file takes the target's place.
            stillWritable = isWritableTarget (file);
            return stillWritable && out.setPosition (end);
        },
        CompleteFileWriter::Mode::replace, openStream);

    if (! stillWritable)
        written.problem = notRegular;
    else if (cutAt >= 0)
        written.problem = "only " + juce::String (cutAt) + " bytes reached the disk (is it full?)";
    return written;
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

CompleteFileWriter::Outcome renderNoteToWav (juce::AudioProcessor& processor, const NoteRequest& request,
                                             const juce::File& file, const CompleteFileWriter::StreamOpener& openStream)
{
    const int numSamples = noteSamples (request);
    const int numChannels = request.numChannels;
    return writeWavWith (file, request.sampleRate, numChannels, [&] (juce::AudioFormatWriter& writer) {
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
    }, openStream);
}

bool isWritableTarget (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT && file.getParentDirectory().isDirectory();
    return S_ISREG (info.st_mode);
}

CompleteFileWriter::Outcome writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file,
                                      const CompleteFileWriter::StreamOpener& openStream)
{
    return writeWavWith (file, sampleRate, audio.getNumChannels(), [&] (juce::AudioFormatWriter& writer) {
        return writer.writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }, openStream);
}
} // namespace OfflineRender
