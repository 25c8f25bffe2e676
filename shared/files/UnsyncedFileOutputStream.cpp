/*
 * Provides 64 KB buffered streams that leave waiting for the disk to one later call. Destroy the
 * streams before calling syncFileSystemOf, because bytes still in their buffers have not reached
 * the file system.
 */
#include "UnsyncedFileOutputStream.h"

#include <fcntl.h>
#include <unistd.h>

UnsyncedFileOutputStream::UnsyncedFileOutputStream (const juce::File& file) : juce::FileOutputStream (file, 65536)
{
}

std::unique_ptr<juce::OutputStream> UnsyncedFileOutputStream::open (const juce::File& file)
{
    auto stream = std::make_unique<UnsyncedFileOutputStream> (file);
    if (! stream->openedOk())
        return nullptr;
    return stream;
}

bool UnsyncedFileOutputStream::syncFileSystemOf (const juce::File& folder)
{
    // The descriptor only tells syncfs which file system is meant, so read access is enough.
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One commit for every file written since, rather than one per file.
    const bool synced = ::syncfs (fd) == 0;
    ::close (fd);
    return synced;
}
