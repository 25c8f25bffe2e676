/*
 * Builds the preset on a pool thread and passes its ownership to the completion.
 */
#include "PresetLoadJob.h"

PresetLoadJob::PresetLoadJob (const juce::File& file, Completion completion)
    : juce::ThreadPoolJob ("Sample Loader"), presetFile (file), onLoaded (std::move (completion))
{
}

juce::ThreadPoolJob::JobStatus PresetLoadJob::runJob()
{
    if (shouldExit())
        return jobHasFinished;

    auto preset = std::make_unique<Preset> (presetFile);

    // Asked again since reading takes time; an unreadable preset is handed over too.
    if (! shouldExit() && onLoaded != nullptr)
        onLoaded (std::move (preset));
    return jobHasFinished;
}
