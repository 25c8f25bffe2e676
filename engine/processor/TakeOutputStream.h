#pragma once

#include <juce_core/juce_core.h>

/** The stream a take's WAV writer writes through: it passes every byte on to the
    take's file stream (which it does not own) and keeps, in a count that outlives it,
    how far the bytes it was handed reach. The writer deletes it when it finishes the
    file; the recorder then compares that extent with the size of the closed file,
    since a nearly full disk can take part of the last block without an error.

    Positions are the writer's own (what it was told it wrote), never the file
    stream's, so bytes the disk dropped still count as handed.

    One thread at a time (the recorder's file lock).
*/
class TakeOutputStream : public juce::OutputStream
{
public:
    /** extent must outlive this stream; it is raised, never lowered. */
    TakeOutputStream (juce::OutputStream& target, juce::int64& extent);

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;

private:
    juce::OutputStream& target;
    juce::int64& extent;
    juce::int64 position;

    JUCE_DECLARE_NON_COPYABLE (TakeOutputStream)
};
