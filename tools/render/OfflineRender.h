#pragma once

#include "shared/files/CompleteFileWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Renders the instrument offline through its real processor: MIDI in, host blocks
    through processBlock, audio out. Shared by the render tool, the tests and the
    benchmarks, so all three play exactly what the app plays. Calling thread only. */
namespace OfflineRender
{
struct NoteRequest
{
    int note = 36;
    int velocity = 100;
    double holdSeconds = 1.0;
    double totalSeconds = 2.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numChannels = 2;
};

/** Prepares the processor (non-realtime) for a rate, block size and channel count. */
void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize, int numChannels);

/** Plays one note: note-on at the start, note-off after holdSeconds, totalSeconds of audio. */
juce::AudioBuffer<float> renderNote (juce::AudioProcessor& processor, const NoteRequest& request);

/** Renders numSamples in host blocks with the given MIDI (positions from the start). */
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::MidiBuffer& midi, int numSamples,
                                 int blockSize, int numChannels);

/** renderNote written straight into a 24-bit WAV file as it plays, a few thousand
    samples at a time, with writeWav's guarantees: the same file as writeWav of
    renderNote's buffer, without holding the whole take in memory. */
CompleteFileWriter::Outcome renderNoteToWav (juce::AudioProcessor& processor, const NoteRequest& request,
                                             const juce::File& file, const CompleteFileWriter::StreamOpener& openStream = {});

/** Whether writeWav may write this file: it does not exist yet, or is a regular file
    (not a folder, a link, a device or any other special file). */
bool isWritableTarget (const juce::File& file);

/** Writes a buffer as a 24-bit WAV file whole or not at all (CompleteFileWriter, through
    openStream when given): into a temporary file beside the target, renamed over it
    once the file holds every byte written. A target that is not writable
    (isWritableTarget) is never touched; a failed outcome says why and leaves the
    target as it was. */
CompleteFileWriter::Outcome writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file,
                                      const CompleteFileWriter::StreamOpener& openStream = {});
} // namespace OfflineRender
