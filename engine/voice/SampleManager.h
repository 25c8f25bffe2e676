#pragma once

#include "Sample.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orv
{
/** The sample library's file side: builds a Sample from an audio file (WAV, AIFF,
    FLAC, Ogg Vorbis).

    Message thread or a loader thread; never the audio thread (it reads files and
    allocates). One manager per thread at a time.
*/
class SampleManager
{
public:
    /** At most this many seconds of a file are read. */
    static constexpr double maxSeconds = 20.0;
    /** Rates above this (or not finite, or not positive) are taken as a broken header. */
    static constexpr double maxSampleRate = 768000.0;

    SampleManager();
    ~SampleManager();

    /** Reads a file into a new Sample. Null when the file cannot be read at all (no
        reader for it, a failed read, not enough memory). A header with an absurd
        rate, no channels or no samples gives a Sample with no audio and length 0.
        Otherwise the audio holds min(channels, 2) channels of length + 4 samples,
        where length = min(rate x 20, file length); values that are not finite are
        read as 0. The root note and frequency are 0: the caller sets them. */
    std::unique_ptr<Sample> readSampleFile (const juce::String& path);

    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    /** The reader's length in samples, cut to what the file can hold: for WAV and AIFF
        what the bytes after its data chunk's header hold; for FLAC what its frames decode to, counted up to the
        maxSeconds a sample reads (past that the header's length stands). A cut or forged
        header that declares more audio than the file has never makes the reader
        allocate for it. */
    static juce::int64 lengthTheFileCanHold (const juce::AudioFormatReader& reader, const juce::File& file);

private:
    juce::AudioFormatManager formatManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleManager)
};
} // namespace orv
