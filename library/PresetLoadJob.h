#pragma once

#include "Preset.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The pool job "Sample Loader" that reads one preset file off the message thread and
    hands the preset to its completion.

    Threads: runJob and the completion run on a thread of the preset manager's pool. A
    job asked to stop (the pool is shutting down) neither reads nor hands over a preset.
*/
class PresetLoadJob : public juce::ThreadPoolJob
{
public:
    using Completion = std::function<void (std::unique_ptr<Preset>)>;

    PresetLoadJob (const juce::File& file, Completion completion);

    JobStatus runJob() override;

    const juce::File presetFile;

private:
    Completion onLoaded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLoadJob)
};
