#pragma once

#include "PackLibrary.h"

class RumblixAudioProcessor;

/** The instrument's library as the pack export and import see it: the sample
    database (PersistentStore), the processor's sample and preset managers and its
    host parameters. Message thread.
*/
class ProcessorPackLibrary : public PackLibrary
{
public:
    explicit ProcessorPackLibrary (RumblixAudioProcessor& processor);

    bool findSample (const juce::String& uuid, orv::SampleDescriptor& found) override;
    bool addSample (const orv::SampleDescriptor& sample) override;
    bool tagExists (const juce::String& name) override;
    void ensureTag (const juce::String& name) override;
    juce::File getSampleFile (const orv::SampleDescriptor& sample) override;
    void reloadSampleList() override;
    void rescanPresets() override;
    LegacyPresetConverter::ParameterLookup getParameterLookup() override;

private:
    RumblixAudioProcessor& processor;
};
