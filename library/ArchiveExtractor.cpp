/*
 * Unpacks a zip archive in two passes over its entries. The first only checks kinds, names and
 * declared sizes and collects one cleaned path per entry; the second creates folders and writes
 * files from those paths, so a refusal in the first pass leaves the target untouched. File data is
 * written without waiting for the disk, and one sync at the end settles the whole archive. The
 * first problem ends the run and is returned as text that quotes entry names in cleaned form.
 */
#include "ArchiveExtractor.h"

#include "shared/files/CompleteFileWriter.h"
#include "shared/files/SafePaths.h"
#include "shared/files/UnsyncedFileOutputStream.h"

namespace
{
// The file type held in the top bits of an entry's Unix mode (0 when none was stored).
enum : juce::uint32
{
    typeNone = 0x0,
    typeDirectory = 0x4,
    typeRegular = 0x8
};

juce::uint32 fileTypeOf (const juce::ZipFile::ZipEntry& entry)
{
    // The Unix mode sits in the upper 16 bits and its top four bits are the type: a regular file
    // with mode 0100644 is 0x81A4 there, which gives 8.
    return (entry.externalFileAttributes >> 28) & 0xf;
}

bool isDirectoryEntry (const juce::ZipFile::ZipEntry& entry)
{
    // Judged from the raw name, because checkEntryName drops the trailing separator. The mode
    // covers folders stored without one.
    return entry.filename.endsWithChar ('/') || entry.filename.endsWithChar ('\\') ||
           fileTypeOf (entry) == typeDirectory;
}

juce::Result writeEntry (juce::ZipFile& zip, int index, const juce::File& target)
{
    const auto& entry = *zip.getEntry (index);
    const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return juce::Result::fail ("cannot read entry " + ArchiveExtractor::quoteName (entry.filename));

    if (target.isDirectory())
        return juce::Result::fail ("entry " + ArchiveExtractor::quoteName (entry.filename) + " would replace a folder");

    // Written whole or not at all: a disk that takes only part of an entry fails it,
    // and an earlier entry of the same name stays as it was.
    const auto declared = entry.uncompressedSize;
    // Set when the archive itself is at fault. It is looked at before the outcome, since a refused
    // entry also makes the write fail and would otherwise be reported as a disk problem.
    juce::String refusal;
    const auto outcome = CompleteFileWriter::write (
        target,
        [&] (juce::OutputStream& out)
        {
            constexpr int bufferSize = 65536;
            juce::HeapBlock<char> buffer (bufferSize);
            juce::int64 written = 0;
            for (;;)
            {
                // One byte more than the entry has left shows an entry that runs past its
                // declared size without inflating (or writing) the rest.
                const auto wanted = (int)juce::jmin ((juce::int64)bufferSize, declared - written + 1);
                const auto count = in->read (buffer, wanted);
                // The end of the data and a read error both stop the loop; the size comparison
                // below tells a short entry from a whole one.
                if (count <= 0)
                    break;

                if (written + count > declared)
                {
                    refusal = "entry " + ArchiveExtractor::quoteName (entry.filename) +
                              " unpacks to more than its declared " + juce::String (declared) + " bytes";
                    return false;
                }

                if (!out.write (buffer, (size_t)count))
                    return false;
                written += count;
            }

            if (written != declared)
                refusal = "entry " + ArchiveExtractor::quoteName (entry.filename) + " is damaged";
            return written == declared;
        },
        // The disk is waited for once, when every entry is written.
        CompleteFileWriter::Mode::replace, UnsyncedFileOutputStream::open);

    if (refusal.isNotEmpty())
        return juce::Result::fail (refusal);
    if (!outcome)
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + outcome.problem);

    // Done after the write, which would otherwise leave the file with the current time.
    target.setLastModificationTime (entry.fileTime);
    return juce::Result::ok();
}
} // namespace

juce::String ArchiveExtractor::checkEntryName (const juce::String& entryName)
{
    // Backslashes count as separators on every system, so the checks below see the same components
    // whichever tool made the archive.
    const auto path = entryName.replaceCharacter ('\\', '/');
    if (path.isEmpty() || path.startsWithChar ('/'))
        return {};

    // A name of dots only ("..", and "..." alike) is never a file of ours: the folder
    // walks skip it, so it could be neither listed nor removed again.
    auto components = juce::StringArray::fromTokens (path, "/", {});
    for (const auto& component : components)
        if (component.length() > 1 && component.containsOnly ("."))
            return {};

    // "C:..." names a drive on other systems.
    const auto& first = components[0];
    if (first.length() >= 2 && first[1] == ':' && juce::CharacterFunctions::isLetter (first[0]))
        return {};

    // Runs after the checks and tidies what is left: "Kit\.\a.wav" becomes "Kit/a.wav" and "a//b/"
    // becomes "a/b". A name such as "./" ends up empty, which extract refuses.
    components.removeEmptyStrings();
    components.removeString (".");
    return components.isEmpty() ? juce::String() : components.joinIntoString ("/");
}

juce::String ArchiveExtractor::quoteName (const juce::String& name)
{
    constexpr int longest = 120;
    juce::String line;
    for (auto c : name.substring (0, longest))
        line += SafePaths::isUnfitForName (c) ? (juce::juce_wchar)'?' : c;
    return name.length() > longest ? line + "..." : line;
}

ArchiveExtractor::Limits ArchiveExtractor::bundleLimits()
{
    Limits limits;
    // The cast comes first because 4 << 30 does not fit a 32-bit int. The ratio of 100 still
    // applies, so only archives above about 41 MB reach this total.
    limits.maxTotalBytes = (juce::int64)4 << 30;
    return limits;
}

juce::int64 ArchiveExtractor::capFor (juce::int64 archiveBytes, const Limits& limits)
{
    // With the default limits, 100 KB is lifted to the 64 MB floor, 1 MB may unpack to 100 MB, and
    // 20 MB would give 2000 MB but is held to 1 GB.
    const auto byRatio = juce::jmax ((juce::int64)0, archiveBytes) * limits.maxExpansion;
    return juce::jmin (limits.maxTotalBytes, juce::jmax (limits.floorBytes, byRatio));
}

juce::int64 ArchiveExtractor::declaredBytes (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    juce::int64 total = 0;
    // A negative size counts as zero, so it cannot lower the sum of the other entries.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        total += juce::jmax ((juce::int64)0, zip.getEntry (i)->uncompressedSize);
    return total;
}

juce::Result ArchiveExtractor::extract (const juce::File& archive, const juce::File& targetFolder)
{
    return extract (archive, targetFolder, Limits());
}

juce::Result ArchiveExtractor::extract (const juce::File& archive, const juce::File& targetFolder, const Limits& limits)
{
    // Needed because a missing file would otherwise read as an archive without entries and be
    // reported as a success.
    if (!archive.existsAsFile())
        return juce::Result::fail ("the archive does not exist");

    if (!targetFolder.isDirectory())
        return juce::Result::fail ("the unpack folder does not exist");

    juce::ZipFile zip (archive);
    const int numEntries = zip.getNumEntries();
    if (numEntries > limits.maxEntries)
        return juce::Result::fail ("the archive holds too many entries");

    // Every entry is vetted before the first byte is written.
    const auto cap = capFor (archive.getSize(), limits);
    juce::StringArray paths;
    juce::int64 declaredBytes = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        const auto& entry = *zip.getEntry (i);
        const auto type = fileTypeOf (entry);

        // A type of 0 passes, since tools that store no Unix mode leave it empty.
        if (entry.isSymbolicLink || (type != typeNone && type != typeDirectory && type != typeRegular))
            return juce::Result::fail ("entry " + quoteName (entry.filename) + " is not a plain file or folder");

        const auto path = checkEntryName (entry.filename);
        if (path.isEmpty() || !SafePaths::isInside (targetFolder.getChildFile (path), targetFolder))
            return juce::Result::fail ("entry " + quoteName (entry.filename) + " names a place outside the archive");

        // Tested after each addition, so the loop stops at the first entry that takes the total
        // over the cap.
        declaredBytes += juce::jmax ((juce::int64)0, entry.uncompressedSize);
        if (declaredBytes > cap)
            return juce::Result::fail ("the archive unpacks to more than " + juce::String (cap) +
                                       " bytes, the most an archive of its size may hold");

        // Each entry either adds one path or ends the call, so paths[i] belongs to entry i in the
        // second pass.
        paths.add (path);
    }

    for (int i = 0; i < numEntries; ++i)
    {
        const auto target = targetFolder.getChildFile (paths[i]);

        if (isDirectoryEntry (*zip.getEntry (i)))
        {
            if (!SafePaths::isInside (target, targetFolder) || target.createDirectory().failed())
                return juce::Result::fail ("cannot create folder " + quoteName (paths[i]));
            continue;
        }

        // An archive may list a file before its folder, or leave the folder out, so the parent is
        // created on demand.
        const auto parent = target.getParentDirectory();
        if (!parent.isDirectory() && parent.createDirectory().failed())
            return juce::Result::fail ("cannot create the folder of entry " + quoteName (paths[i]));

        // Checked again now that the folders on the way exist.
        if (!SafePaths::isInside (target, targetFolder))
            return juce::Result::fail ("entry " + quoteName (paths[i]) + " names a place outside the archive");

        // Entries written before a failure stay in the target folder.
        const auto written = writeEntry (zip, i, target);
        if (written.failed())
            return written;
    }

    // This is the one wait for the disk, so success is reported only after it; without entries
    // there is nothing to sync.
    if (numEntries > 0 && !UnsyncedFileOutputStream::syncFileSystemOf (targetFolder))
        return juce::Result::fail ("the disk did not take the unpacked files");

    return juce::Result::ok();
}
