#include "UniqueTempFolder.h"

#include "shared/files/SafePaths.h"

#include <cerrno>
#include <cstring>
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

/** Why the folder could not be made, naming the folder on its way that failed: the
    first one below an existing folder. */
juce::String whyNotMade (const juce::File& folder, const juce::Result& made)
{
    auto failed = folder;
    while (!failed.getParentDirectory().isDirectory() && failed.getParentDirectory() != failed)
        failed = failed.getParentDirectory();

    const auto reason = failed.exists() && !failed.isDirectory() ? juce::String ("a file has that name")
                        : made.failed()                          ? made.getErrorMessage()
                                                                 : juce::String ("not a folder");
    return "cannot create " + failed.getFullPathName() + ": " + reason;
}
} // namespace

UniqueTempFolder::UniqueTempFolder (const juce::File& parent, const juce::String& prefix)
{
    auto stem = SafePaths::toPathComponent (prefix).substring (0, 64);
    if (stem.isEmpty())
        stem = "work";

    if (!parent.isDirectory())
        if (const auto made = parent.createDirectory(); made.failed() || !parent.isDirectory())
        {
            problem = whyNotMade (parent, made);
            return;
        }

    // A few tries in case a name is taken; a folder found in place is never adopted.
    for (int attempt = 0; attempt < 8 && !created; ++attempt)
    {
        const auto candidate =
            parent.getChildFile (stem + "-" + juce::Uuid().toString().substring (0, suffixLength));
        if (candidate.exists())
            continue;

        folder = candidate;
        const auto made = candidate.createDirectory();
        created = made.wasOk() && candidate.isDirectory() && !candidate.isSymbolicLink();
        if (!created)
            problem = whyNotMade (candidate, made);
        else if ((lockHandle = lockFolder (candidate)) < 0)
        {
            problem = "cannot lock " + candidate.getFullPathName() + ": " + juce::String (std::strerror (errno));
            candidate.deleteFile();
            created = false;
        }
    }

    if (created)
    {
        problem.clear();
    }
    else
    {
        folder = juce::File();
        if (problem.isEmpty())
            problem = "cannot find a free name in " + parent.getFullPathName();
    }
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

int UniqueTempFolder::removeLeftovers (const juce::File& parent,
                                       const std::function<bool (const juce::File&)>& beforeRemoving)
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
        if ((beforeRemoving == nullptr || beforeRemoving (child)) && child.deleteRecursively (false))
            ++removed;
        ::close (handle);
    }
    return removed;
}
