#pragma once

#include "shared/files/CompleteFileWriter.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace rumblix::test
{
/** A file stream that, like a nearly full disk, keeps only the first `room` bytes of
    the file and reports every write as done, as a file stream does for what it
    buffers. With failsCutWrites, a write cut short returns false and counts only the
    bytes kept, as a file stream does for a block it hands straight to the disk. It
    seeks as a file stream does, so a writer that goes back to fill in a header (a WAV
    writer) works through it. */
class ShortFileStream : public juce::OutputStream
{
public:
    ShortFileStream (const juce::File& file, juce::int64 room, bool failsCutWrites = false)
        : out (file), room (room), failsCutWrites (failsCutWrites)
    {
    }

    /** An opener for CompleteFileWriter that gives a disk with this much room. */
    static CompleteFileWriter::StreamOpener opener (juce::int64 room, bool failsCutWrites = false)
    {
        return [room, failsCutWrites] (const juce::File& file) -> std::unique_ptr<juce::OutputStream> {
            return std::make_unique<ShortFileStream> (file, room, failsCutWrites);
        };
    }

    void flush() override { out.flush(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        const auto kept = juce::jlimit<juce::int64> (0, (juce::int64) numBytes, room - position);
        if (kept > 0)
        {
            if (out.getPosition() != position)
                out.setPosition (position);
            out.write (data, (size_t) kept);
        }
        if (failsCutWrites && kept < (juce::int64) numBytes)
        {
            position += kept;
            return false;
        }
        position += (juce::int64) numBytes;
        return true;
    }

private:
    juce::FileOutputStream out;
    juce::int64 room;
    bool failsCutWrites;
    juce::int64 position = 0;
};
} // namespace rumblix::test
