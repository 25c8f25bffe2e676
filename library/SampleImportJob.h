#pragma once

#include "engine/voice/Sample.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class OperationJournal;
class SampleManager;

/** A pool job ("Sample Importer") of a folder import: reads one audio file, analyses
    it, copies it into the library when the settings say so, adds its row to the
    database under the import's tag (both recorded in the import's journal, which the
    jobs share), then calls the completion callback with the sample (null when the
    file was refused) on the pool thread.
*/
class SampleImportJob : public juce::ThreadPoolJob
{
public:
    using Completion = std::function<void (std::unique_ptr<orv::Sample>)>;

    SampleImportJob (SampleManager& manager, const juce::String& tag, const juce::File& file,
                     std::shared_ptr<OperationJournal> record, Completion onDone);

    JobStatus runJob() override;

private:
    SampleManager& manager;
    const juce::String tag;
    const juce::File file;
    const std::shared_ptr<OperationJournal> record;
    Completion completion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleImportJob)
};
