#include "CompleteFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
const juce::String bodyFailed { "the content could not be written" };

juce::String errnoText (int error)
{
    return juce::String (std::strerror (error));
}

// Renames from to to only when to does not exist, in one step. EEXIST when it does.
int renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName().toRawUTF8();
    const auto destination = to.getFullPathName().toRawUTF8();
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2 (AT_FDCWD, source, AT_FDCWD, destination, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // A file system without the exclusive rename: a hard link is made only where no
    // name is, and the temporary name then goes.
    if (::link (source, destination) != 0)
        return errno;
    ::unlink (source);
    return 0;
}
} // namespace

std::unique_ptr<juce::OutputStream> CompleteFileWriter::openFileStream (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);
    if (! stream->openedOk())
        return nullptr;
    return stream;
}

CompleteFileWriter::Outcome CompleteFileWriter::write (const juce::File& target, const Body& body, Mode mode,
                                                       const StreamOpener& openStream)
{
    if (target == juce::File())
        return { "no file was named" };
    if (target.isDirectory())
        return { "a folder has that name" };
    if (mode == Mode::createNew && (target.exists() || target.isSymbolicLink()))
        return { "a file of that name exists already", true };

    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto& partial = temporary.getFile();

    juce::int64 handed = 0;
    {
        auto stream = openStream != nullptr ? openStream (partial) : openFileStream (partial);
        if (stream == nullptr)
        {
            const auto folder = target.getParentDirectory();
            return { folder.isDirectory() ? "cannot create a file in " + folder.getFullPathName()
                                          : "the folder " + folder.getFullPathName() + " does not exist" };
        }

        const bool written = body (*stream);
        stream->flush();

        if (auto* file = dynamic_cast<juce::FileOutputStream*> (stream.get()); file != nullptr && file->getStatus().failed())
            return { file->getStatus().getErrorMessage() };
        if (! written)
            return { bodyFailed };

        handed = stream->getPosition();
    } // the stream closes here, so the size below is what the disk holds

    // A nearly full disk takes part of a block and reports no error for it.
    if (const auto onDisk = partial.getSize(); onDisk != handed)
        return { "only " + juce::String (onDisk) + " of " + juce::String (handed)
                 + " bytes reached the disk (is it full?)" };

    if (mode == Mode::replace)
        return temporary.overwriteTargetFileWithTemporary() ? Outcome {}
                                                            : Outcome { "cannot put the new file in place" };

    if (const auto error = renameWithoutReplacing (partial, target); error != 0)
    {
        if (error == EEXIST)
            return { "a file of that name exists already", true };
        return { errnoText (error) };
    }
    return {};
}

CompleteFileWriter::Outcome CompleteFileWriter::writeText (const juce::File& target, const juce::String& text, Mode mode,
                                                           const StreamOpener& openStream)
{
    return writeData (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), mode, openStream);
}

CompleteFileWriter::Outcome CompleteFileWriter::writeData (const juce::File& target, const void* data, size_t numBytes,
                                                           Mode mode, const StreamOpener& openStream)
{
    // A file stream hands a block larger than its buffer straight to the disk and counts
    // only what the disk took: a full disk that takes part of it is said as such.
    juce::int64 taken = -1;
    auto outcome = write (
        target,
        [data, numBytes, &taken] (juce::OutputStream& out) {
            if (numBytes == 0 || out.write (data, numBytes))
                return true;
            taken = out.getPosition();
            return false;
        },
        mode, openStream);

    if (taken >= 0 && outcome.problem == bodyFailed)
        outcome.problem = "only " + juce::String (taken) + " of " + juce::String ((juce::int64) numBytes)
                          + " bytes reached the disk (is it full?)";
    return outcome;
}
