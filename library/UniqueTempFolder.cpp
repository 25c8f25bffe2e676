#include "UniqueTempFolder.h"

#include "shared/files/SafePaths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr int suffixLength = 12;

/** An open handle of the folder holding its exclusive lock, or -1 when the path is a
    symbolic link, no folder, or locked by someone else. */
int lockFolder (const juce::File& folder)
{
    const int handle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return -1;

    if (::flock (handle, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (handle);
        return -1;
    }
    return handle;
}
} // namespace

UniqueTempFolder::UniqueTempFolder (const juce::File& parent, const juce::String& prefix)
{
    auto stem = SafePaths::toPathComponent (prefix).substring (0, 64);
    if (stem.isEmpty())
        stem = "work";

    if (!parent.isDirectory() && parent.createDirectory().failed())
        return;

    // A few tries in case a name is taken; a folder found in place is never adopted.
    for (int attempt = 0; attempt < 8 && !created; ++attempt)
    {
        const auto candidate =
            parent.getChildFile (stem + "-" + juce::Uuid().toString().substring (0, suffixLength));
        if (candidate.exists())
            continue;

        folder = candidate;
        created = candidate.createDirectory().wasOk() && candidate.isDirectory() && !candidate.isSymbolicLink();
        if (created && (lockHandle = lockFolder (candidate)) < 0)
        {
            candidate.deleteFile();
            created = false;
        }
    }

    if (!created)
        folder = juce::File();
}

UniqueTempFolder::~UniqueTempFolder()
{
    if (created)
        folder.deleteRecursively (false);
    if (lockHandle >= 0)
        ::close (lockHandle);
}

bool UniqueTempFolder::removeIfEmpty (const juce::File& folder)
{
    // rmdir itself refuses a folder that is not empty, so no check can go stale.
    return folder.isDirectory() && !folder.isSymbolicLink() && ::rmdir (folder.getFullPathName().toRawUTF8()) == 0;
}

bool UniqueTempFolder::isWorkingFolderName (const juce::String& name)
{
    const int dash = name.length() - suffixLength - 1;
    return dash > 0 && name[dash] == '-' && name.substring (dash + 1).containsOnly ("0123456789abcdef");
}

int UniqueTempFolder::removeLeftovers (const juce::File& parent)
{
    if (!parent.isDirectory() || parent.isSymbolicLink())
        return 0;

    int removed = 0;
    for (const auto& child :
         parent.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        if (child.isSymbolicLink() || !isWorkingFolderName (child.getFileName()))
            continue;

        // Held by a running operation: not a leftover.
        const int handle = lockFolder (child);
        if (handle < 0)
            continue;

        // Links inside are removed as links, never followed.
        if (child.deleteRecursively (false))
            ++removed;
        ::close (handle);
    }
    return removed;
}
