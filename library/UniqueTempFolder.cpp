#include "UniqueTempFolder.h"

#include "SafePaths.h"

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
        const auto candidate = parent.getChildFile (stem + "-" + juce::Uuid().toString().substring (0, 12));
        if (candidate.exists())
            continue;

        folder = candidate;
        created = candidate.createDirectory().wasOk() && candidate.isDirectory() && !candidate.isSymbolicLink();
    }

    if (!created)
        folder = juce::File();
}

UniqueTempFolder::~UniqueTempFolder()
{
    if (created)
        folder.deleteRecursively (false);
}
