#pragma once

#include "LegacyPresetConverter.h"
#include "engine/voice/SampleDescriptor.h"

/** What the pack export and import need of the rest of the library: the sample
    database, the sample manager's file resolution and list, the preset manager's
    rescan and the host parameters. ProcessorPackLibrary is the instrument's own;
    tests may supply another.

    Message thread.
*/
class PackLibrary
{
public:
    virtual ~PackLibrary() = default;

    /** The record of the sample with that uuid; false when none is stored or the
        table cannot be read. */
    virtual bool findSample (const juce::String& uuid, orv::SampleDescriptor& found) = 0;
    /** Stores a new sample record; true when it was stored. */
    virtual bool addSample (const orv::SampleDescriptor& sample) = 0;
    /** True when a sample tag of exactly that name exists. */
    virtual bool tagExists (const juce::String& name) = 0;
    /** Makes sure a sample tag of that name exists. */
    virtual void ensureTag (const juce::String& name) = 0;
    /** The audio file a record names (it need not exist). */
    virtual juce::File getSampleFile (const orv::SampleDescriptor& sample) = 0;
    /** Re-reads the sample list after samples were added. */
    virtual void reloadSampleList() = 0;
    /** Re-reads the packs from disk and rebuilds the browser's list. */
    virtual void rescanPresets() = 0;
    /** The host parameters by identifier, for converting legacy presets. */
    virtual LegacyPresetConverter::ParameterLookup getParameterLookup() = 0;
};
