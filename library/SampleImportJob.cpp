/*
 * Runs one file's import on a pool thread through SampleManager::importFromFolder and hands over
 * the result. The manager is held by reference, which is why its destructor waits for the pool's
 * jobs before its members go.
 */
#include "SampleImportJob.h"

#include "SampleManager.h"

SampleImportJob::SampleImportJob (SampleManager& owner, const juce::String& importTag, const juce::File& fileToImport,
                                  std::shared_ptr<OperationJournal> importRecord, Completion onDone)
    : juce::ThreadPoolJob ("Sample Importer"), manager (owner), tag (importTag), file (fileToImport),
      record (std::move (importRecord)), completion (std::move (onDone))
{
}

juce::ThreadPoolJob::JobStatus SampleImportJob::runJob()
{
    // Every job reports back, also when stopped early: the import counts its jobs.
    auto sample = shouldExit() ? nullptr : manager.importFromFolder (file, tag, *record);
    if (completion)
        completion (std::move (sample));
    return jobHasFinished;
}
