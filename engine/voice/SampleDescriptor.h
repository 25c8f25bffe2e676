#pragma once

#include <juce_core/juce_core.h>

namespace orv
{
/** The library record of one sample: one row of the "samples" table.

    Each field mirrors the column of the same name ("_ID" is id). The row id is
    64-bit so that any id the database hands out fits. A new descriptor has the name
    "not-set", the primary tag "Imported", the source "user" and every other field
    empty, 0 or false. A plain value type, copied freely between the database layer,
    the sample list, the GUI and loaded samples; any thread, never shared between
    threads without a copy.
*/
class SampleDescriptor
{
public:
    SampleDescriptor();
    SampleDescriptor (const SampleDescriptor& other);
    SampleDescriptor& operator= (const SampleDescriptor& other);
    SampleDescriptor (SampleDescriptor&& other) noexcept;
    SampleDescriptor& operator= (SampleDescriptor&& other) noexcept;
    ~SampleDescriptor();

    juce::int64 id = 0;
    juce::String name;
    juce::String local_path;
    juce::String original_path;
    juce::String hash;
    juce::String uuid;
    juce::String midiNote;
    juce::String tags;
    juce::String type;
    double detectedPitch = 0.0;
    juce::String primaryTag;
    juce::String source;
    bool is_favorite = false;
};
} // namespace orv
