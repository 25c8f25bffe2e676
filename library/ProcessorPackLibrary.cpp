/*
 * Connects pack export and import to the running instrument: sample and tag questions go to the
 * PersistentStore singleton, files and lists to the managers of the processor, which must outlive
 * this object. The store is fetched on each call that needs it and may be null; lookups and
 * additions then return false and ensureTag does nothing.
 */
#include "ProcessorPackLibrary.h"

#include "PersistentStore.h"
#include "PresetManager.h"
#include "SampleManager.h"
#include "SqlTable.h"
#include "engine/processor/RumblixAudioProcessor.h"

ProcessorPackLibrary::ProcessorPackLibrary (RumblixAudioProcessor& processorToUse) : processor (processorToUse) {}

// The descriptor in found is written only on success, so a caller must check the result before
// using it.
bool ProcessorPackLibrary::findSample (const juce::String& uuid, orv::SampleDescriptor& found)
{
    auto* store = PersistentStore::getInstance();
    if (store == nullptr)
        return false;

    const auto fields = PersistentStore::createSamplesFieldSet();
    SqlTable table (store->database, "samples", *fields);
    const auto* record = table.findFirst ("uuid", uuid);
    if (record == nullptr)
        return false;

    found = PersistentStore::sampleFromRecord (record);
    return true;
}

bool ProcessorPackLibrary::addSample (const orv::SampleDescriptor& sample)
{
    auto* store = PersistentStore::getInstance();
    return store != nullptr && store->addSample (sample);
}

bool ProcessorPackLibrary::tagExists (const juce::String& name)
{
    auto* store = PersistentStore::getInstance();
    return store != nullptr && store->tagExists (name);
}

void ProcessorPackLibrary::ensureTag (const juce::String& name)
{
    if (auto* store = PersistentStore::getInstance())
        store->ensureTag (name);
}

juce::File ProcessorPackLibrary::getSampleFile (const orv::SampleDescriptor& sample)
{
    return processor.getSampleManager().getSampleFile (sample);
}

void ProcessorPackLibrary::reloadSampleList()
{
    processor.getSampleManager().loadSampleList (2);
}

// The scan comes first because the filtered list is built from the packs it finds. The current
// pack is not refreshed here, unlike in SampleManager::removeFromCurrentPreset.
void ProcessorPackLibrary::rescanPresets()
{
    auto& presets = processor.getPresetManager();
    presets.scanPresetFolder();
    presets.updateFilteredList();
}

LegacyPresetConverter::ParameterLookup ProcessorPackLibrary::getParameterLookup()
{
    return LegacyPresetConverter::lookupIn (processor.getParameters());
}
