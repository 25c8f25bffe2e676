/*
 * Writes and plays back a text record of what a long operation adds. The record methods all go
 * through append, which escapes the values and writes one line under the lock, so lines from
 * several threads do not mix. undo reads the same format back: forEachLine splits the file and the
 * first word of a line picks the action. Files and rows go as their lines are read, while tags and
 * folders wait until the end, because they can go only once the rows and files that use them are
 * gone.
 */
#include "OperationJournal.h"

#include "PersistentStore.h"
#include "SqlField.h"
#include "engine/processor/FileManager.h"
#include "shared/files/OwnTemporaryFiles.h"
#include "shared/files/SafePaths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const journalName = "journal";

juce::File tempFolder()
{
    auto* files = FileManager::getInstance();
    return files != nullptr ? files->dataFolder.getChildFile ("Temp") : juce::File();
}

/** True for a regular file itself, not what a link names. */
bool isRegularFileItself (const juce::File& file)
{
    struct stat info
    {
    };
    return file != juce::File() && ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// Text that is not an absolute path gives an empty File, which isRegularFileItself refuses, so a
// damaged path deletes nothing. undo also passes uuids and tag names through here and does not use
// the result for them.
juce::File fileOf (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** Calls onLine with each whole line of the file, read in pieces: a line longer than
    maxLineBytes is skipped, and so is a last line without its line end (a record cut
    short by the kill). */
void forEachLine (const juce::File& file, const std::function<void (const juce::String&)>& onLine)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return;

    // Lives outside the read loop because a line may begin in one buffer and end in the next.
    juce::MemoryOutputStream line;
    bool tooLong = false;
    char buffer[8192];
    for (int count; (count = in.read (buffer, (int)sizeof (buffer))) > 0;)
        for (int i = 0; i < count; ++i)
        {
            if (buffer[i] == '\n')
            {
                if (!tooLong)
                    onLine (
                        juce::String::fromUTF8 (static_cast<const char*> (line.getData()), (int)line.getDataSize()));
                line.reset();
                tooLong = false;
            }
            else if (!tooLong && (int)line.getDataSize() >= OperationJournal::maxLineBytes)
            {
                // The length is tested before the byte is added: a line of 65536 bytes is still
                // kept, and one more byte drops it. What follows is passed over up to the line
                // end, so memory stays bounded however long the damage is.
                tooLong = true;
                line.reset();
            }
            else if (!tooLong)
            {
                line.writeByte (buffer[i]);
            }
        }
}

// Guards undo, which deletes what the record names: the folder must carry the journal prefix and a
// working folder's name, lie directly in "Temp", and be a real folder, not a link to one.
bool isJournalFolder (const juce::File& folder)
{
    const auto name = folder.getFileName();
    return name.startsWith (juce::String (OperationJournal::folderPrefix) + "-") &&
           UniqueTempFolder::isWorkingFolderName (name) && folder.getParentDirectory() == tempFolder() &&
           folder.isDirectory() && !folder.isSymbolicLink();
}
} // namespace

OperationJournal::OperationJournal() : work (tempFolder(), folderPrefix)
{
    if (!work.isValid())
    {
        problem = work.getProblem();
        return;
    }

    journalFile = work.getFolder().getChildFile (journalName);
    // O_EXCL and O_NOFOLLOW make the call fail rather than write into a file or link that is
    // already there. O_APPEND puts each write at the end, and O_CLOEXEC keeps the handle from
    // programs this process starts.
    handle = ::open (journalFile.getFullPathName().toRawUTF8(),
                     O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0)
        problem = "cannot create " + journalFile.getFullPathName() + ": " + juce::String (std::strerror (errno));
}

// The members are destroyed after this body, so the file is closed before work goes.
OperationJournal::~OperationJournal()
{
    if (handle >= 0)
        ::close (handle);
}

juce::String OperationJournal::getProblem() const
{
    // append may set problem on another thread, so the text is copied under the lock.
    const juce::ScopedLock scoped (lock);
    return problem;
}

// Writes "kind value" or "kind value second" and returns true only when the whole line was
// written. A tag named "Bass Drum" becomes "tag Bass%20Drum". kind is not escaped, so it must hold
// no space. An empty second is left out, and undo reads it back as empty.
bool OperationJournal::append (const char* kind, const juce::String& value, const juce::String& second)
{
    // Escaped, a value holds neither spaces nor line ends.
    auto line = juce::String (kind) + " " + juce::URL::addEscapeChars (value, true);
    if (second.isNotEmpty())
        line << " " << juce::URL::addEscapeChars (second, true);
    line << "\n";

    const juce::ScopedLock scoped (lock);
    if (handle < 0)
        return false;

    // Straight to the file: what the process wrote survives its kill.
    const auto* bytes = line.toRawUTF8();
    auto left = line.getNumBytesAsUTF8();
    while (left > 0)
    {
        const auto written = ::write (handle, bytes, left);
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A line cut short would spoil the ones after it: the record ends here.
            problem = "cannot write " + journalFile.getFullPathName() + ": " +
                      (written < 0 ? juce::String (std::strerror (errno)) : juce::String ("the disk took nothing"));
            ::close (handle);
            // Marks the record as ended: isValid turns false and later appends return false. The
            // whole lines written before stay readable for undo.
            handle = -1;
            return false;
        }
        bytes += written;
        left -= (size_t)written;
    }
    return true;
}

bool OperationJournal::recordTemporaryFile (const juce::File& file)
{
    return append ("temporary", file.getFullPathName());
}

bool OperationJournal::recordCreatedFile (const juce::File& file)
{
    return append ("file", file.getFullPathName());
}

bool OperationJournal::recordCreatedFolder (const juce::File& folder)
{
    return append ("folder", folder.getFullPathName());
}

bool OperationJournal::recordSample (const orv::SampleDescriptor& sample)
{
    return append ("sample", sample.uuid, sample.local_path);
}

bool OperationJournal::recordTag (const juce::String& name)
{
    return append ("tag", name);
}

// Playing a record twice does no harm: files already deleted fail the regular-file test, and rows
// already deleted match nothing. That is what lets an incomplete record be kept and tried again.
OperationJournal::Undone OperationJournal::undo (const juce::File& workingFolder)
{
    Undone undone;
    auto* files = FileManager::getInstance();
    const auto journal = workingFolder.getChildFile (journalName);
    if (files == nullptr || !isJournalFolder (workingFolder) || !isRegularFileItself (journal))
        return undone;

    const auto& data = files->dataFolder;
    auto* store = PersistentStore::getInstance();
    const bool storeOpen = store != nullptr && store->database.isOpen();
    // Runs one statement, clears complete if it fails, and returns the number of rows changed for
    // the counts.
    const auto run = [&] (const char* sql, std::vector<SqlValue> values)
    {
        const auto outcome = store->database.run (sql, values, {});
        undone.complete = undone.complete && outcome.succeeded();
        return outcome.changes;
    };

    std::vector<juce::String> tags;
    std::vector<juce::File> folders;
    bool inTransaction = false;

    // No other thread's statement joins the transaction below.
    const juce::CriticalSection noStore;
    // Held until undo returns, so the tag deletions after the commit are covered too. With no open
    // store, the local lock stands in and guards nothing shared.
    const juce::ScopedLock statements (storeOpen ? store->database.getLock() : noStore);

    forEachLine (journal,
                 [&] (const juce::String& line)
                 {
                     const auto kind = line.upToFirstOccurrenceOf (" ", false, false);
                     const auto rest = line.fromFirstOccurrenceOf (" ", false, false);
                     const auto value = juce::URL::removeEscapeChars (rest.upToFirstOccurrenceOf (" ", false, false));
                     const auto second = juce::URL::removeEscapeChars (rest.fromFirstOccurrenceOf (" ", false, false));
                     const auto file = fileOf (value);

                     if (kind == "temporary")
                     {
                         // Only a hidden file named as our writer names them.
                         if (isRegularFileItself (file) &&
                             OwnTemporaryFiles::isTemporaryName (file.getFileName(), {"*"}) && file.deleteFile())
                             ++undone.temporaryFiles;
                     }
                     else if (kind == "file")
                     {
                         if (SafePaths::isInside (file, data) && isRegularFileItself (file) && file.deleteFile())
                             ++undone.files;
                     }
                     else if (kind == "folder")
                     {
                         folders.push_back (file);
                     }
                     else if (kind == "sample")
                     {
                         if (!storeOpen)
                         {
                             // The return leaves only this line's callback: later lines are still
                             // played back, so files go even when the rows cannot.
                             undone.complete = false;
                             return;
                         }
                         // One transaction for all rows: a folder import adds thousands.
                         if (!inTransaction)
                             inTransaction = store->database.run ("BEGIN", {}, {}).succeeded();
                         // Both fields must match, so a row with the same uuid but another path
                         // stays.
                         undone.samples +=
                             run ("DELETE FROM samples WHERE uuid = ? AND local_path = ?",
                                  {SqlValue::of (value, SqlField::text), SqlValue::of (second, SqlField::text)});
                     }
                     else if (kind == "tag")
                     {
                         tags.push_back (value);
                     }
                 });

    // Goes through run, so a failed commit also marks the playback incomplete.
    if (inTransaction)
        run ("COMMIT", {});

    // A tag goes once none of the rows left has it.
    for (const auto& tag : tags)
    {
        if (!storeOpen)
        {
            undone.complete = false;
            break;
        }
        // Runs after the sample rows are deleted; earlier, those rows would still count as users
        // of the tag and keep it.
        undone.tags +=
            run ("DELETE FROM tags WHERE name = ? AND NOT EXISTS (SELECT 1 FROM samples WHERE primaryTag = ?)",
                 {SqlValue::of (tag, SqlField::text), SqlValue::of (tag, SqlField::text)});
    }

    // Inner folders were made after their parents.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        if (SafePaths::isInside (*folder, data) && UniqueTempFolder::removeIfEmpty (*folder))
            ++undone.folders;

    return undone;
}
