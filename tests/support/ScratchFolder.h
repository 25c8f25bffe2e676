#pragma once

#include <juce_core/juce_core.h>

/** A folder of the test's own below the system's temporary folder, removed afterwards. */
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("rumblix-test", {}, false);
};
