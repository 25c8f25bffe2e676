/*
 * Stands in for the sample database in tests. Rows and tags live in public containers that a test
 * can fill or inspect directly, and requests to reload or rescan are merely counted. Clearing
 * acceptNewRows makes addSample fail, for the paths that handle a refused row.
 */
#pragma once

#include "engine/processor/FileManager.h"
#include "engine/processor/ParamManager.h"
#include "library/PackLibrary.h"
#include "support/BareProcessor.h"

#include <set>
#include <vector>

/** An in-memory sample database over the test's data folder, with the instrument's
    real host parameters. */
class FakePackLibrary : public PackLibrary
{
public:
    bool findSample (const juce::String& uuid, orv::SampleDescriptor& found) override
    {
        // The first matching row wins, and found keeps its old value when there is none. addSample
        // does not look for duplicates.
        for (const auto& row : rows)
            if (row.uuid == uuid)
            {
                found = row;
                return true;
            }
        return false;
    }

    bool addSample (const orv::SampleDescriptor& sample) override
    {
        if (!acceptNewRows)
            return false;
        rows.push_back (sample);
        return true;
    }

    bool tagExists (const juce::String& name) override { return tags.count (name) > 0; }
    void ensureTag (const juce::String& name) override { tags.insert (name); }

    // The samples folder's path followed by the local path; an original path wins.
    juce::File getSampleFile (const orv::SampleDescriptor& sample) override
    {
        if (sample.original_path.isNotEmpty())
            return juce::File (sample.original_path);
        // Plain concatenation: local_path has to bring its own leading separator.
        return juce::File (FileManager::getInstance()->samplesFolder.getFullPathName() + sample.local_path);
    }

    void reloadSampleList() override { ++sampleListReloads; }
    void rescanPresets() override { ++presetRescans; }

    LegacyPresetConverter::ParameterLookup getParameterLookup() override
    {
        return LegacyPresetConverter::lookupIn (processor.getParameters());
    }

    std::vector<orv::SampleDescriptor> rows;
    std::set<juce::String> tags;
    bool acceptNewRows = true;
    int sampleListReloads = 0;
    int presetRescans = 0;

private:
    // Declared before params, which is constructed from it, and therefore also destroyed after it.
    BareProcessor processor;
    ParamManager params{processor};
};
