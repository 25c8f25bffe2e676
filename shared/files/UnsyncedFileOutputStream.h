#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A buffered file stream whose flush does not wait for the disk.

    A file stream's flush waits until the disk holds the bytes, a journal commit each
    time: for thousands of small files written one after another that wait is nearly
    all of the cost. Files that are made again when lost (an archive unpacked before it
    is installed) are written through this instead, and the writer waits for the disk
    once when all of them are written (syncFileSystemOf).

    The bytes still buffered go to the file when the stream is destroyed; a write the
    disk takes only part of then shows in the file's size, which CompleteFileWriter
    checks. One thread at a time.
*/
class UnsyncedFileOutputStream : public juce::FileOutputStream
{
public:
    explicit UnsyncedFileOutputStream (const juce::File& file);

    /** Does not wait for the disk; the buffer is written when the stream goes. */
    void flush() override {}

    /** An opener for CompleteFileWriter: null when the file cannot be opened. */
    static std::unique_ptr<juce::OutputStream> open (const juce::File& file);

    /** Waits until the file system holding the folder has every byte written to it on
        disk. False when it could not tell. */
    static bool syncFileSystemOf (const juce::File& folder);
};
