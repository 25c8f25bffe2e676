#pragma once

#include "shared/files/OwnTemporaryFiles.h"

#include <juce_core/juce_core.h>

namespace rumblix::test
{
/** The hidden temporary files our writers leave in a folder (OwnTemporaryFiles): none
    once every write has ended, whether it put its file in place or failed. */
inline juce::StringArray temporaryFilesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (OwnTemporaryFiles::isTemporaryName (file.getFileName(), { "*" }))
            names.add (file.getFileName());
    return names;
}
} // namespace rumblix::test
